# Drives the built zelk-mcp with a fixed list of request lines over copies of the fixture vault,
# under several permission records, and compares every reply line (and the proposals and log
# entries the calls leave behind) byte for byte with the recorded ones in data/replies.txt.
# Only what varies from run to run is replaced: temporary paths, ids, and the time of a call.
#
#   python3 replies.py PROGRAM          compare (exit 1 and a diff when anything differs)
#   python3 replies.py PROGRAM --record write data/replies.txt anew
import datetime
import difflib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "data", "vault")
GOLDEN = os.path.join(HERE, "data", "replies.txt")

# Each note gets its own modification time, an hour apart in path order, so listings by date
# are the same on every machine.
BASE_TIME = 1740787200  # 2025-03-01T00:00:00Z

ALL_FLAGS = {
    "canRead": True, "canSearch": True, "canFile": True, "canCreateNotes": True,
    "canCreateFolders": True, "canAppend": True, "canEditNotes": True, "canManageTasks": True,
    "canEditDiagrams": True, "canManageFolders": True, "canTrash": True, "canSync": True,
    "canReadEmail": True, "canDraftEmail": True, "canManageEmail": True,
}

# Arguments that name something in the fixture vault for every kind of tool.
RICH = {
    "note": "Inbox/Idea.md", "path": "Inbox/Idea.md", "query": "garden", "title": "New note",
    "body": "A body.\nSecond line.", "text": "Added text.", "folder": "Areas", "to": "Archive",
    "parent": "Projects", "project": "Website", "collection": "Website", "task": "Inbox/Idea.md#0",
    "name": "Renamed", "find": "e", "replace": "E", "snippet": "A snippet.", "diagram": "Board",
    "subject": "Hello", "id": "weekly", "skill": "weekly", "tag": "garden", "limit": 3, "offset": 0,
    "guide": "para", "language": "en",
}


def request(id_, method, params=None):
    message = {"jsonrpc": "2.0", "id": id_, "method": method}
    if params is not None:
        message["params"] = params
    return json.dumps(message, ensure_ascii=False, separators=(",", ":"))


def call(id_, name, arguments=None):
    params = {"name": name}
    if arguments is not None:
        params["arguments"] = arguments
    return request(id_, "tools/call", params)


PROTOCOL = [
    request(1, "initialize", {"protocolVersion": "2025-06-18", "capabilities": {},
                              "clientInfo": {"name": "replies", "version": "1"}}),
    request(2, "initialize", {"protocolVersion": "1999-01-01"}),
    request("three", "initialize"),
    json.dumps({"jsonrpc": "2.0", "method": "notifications/initialized"}),
    request(4, "ping"),
    request(5, "tools/list"),
    request(6, "resources/list"),
    request(None, "ping"),
    request(7.5, "ping", []),
    "not json",
    "[1,2]",
    '{"jsonrpc":"2.0","id":8}',
    '{"jsonrpc":"2.0","id":9,"method":7}',
    '{"jsonrpc":"2.0","id":10,"method":"ping",}',
    "",
    request(11, "tools/call"),
    request(12, "tools/call", {"name": 5, "arguments": []}),
    call(13, "no_such_tool"),
    call(14, "Search_notes", {"query": "garden"}),
]

READS = [
    call(1, "search_notes", {"query": "garden"}),
    call(2, "search_notes", {"query": "e", "limit": 2, "offset": 1}),
    call(3, "search_notes", {"query": "e", "limit": 0}),
    call(4, "search_notes", {"query": "e", "limit": 500, "offset": -3}),
    call(5, "search_notes", {"query": "e", "limit": "2"}),
    call(6, "search_notes", {"query": ""}),
    call(7, "search_notes", {}),
    call(8, "search_notes", {"query": 3}),
    call(9, "search_notes", {"query": "cafe\u0301"}),
    call(10, "list_notes"),
    call(11, "list_notes", {"folder": "Projects"}),
    call(12, "list_notes", {"folder": "Projects/Website/"}),
    call(13, "list_notes", {"tag": "garden"}),
    call(14, "list_notes", {"unsorted": True}),
    call(15, "list_notes", {"unsorted": "yes", "limit": 2}),
    call(16, "list_notes", {"folder": "Nowhere"}),
    call(17, "read_note", {"note": "Inbox/Idea.md"}),
    call(18, "read_note", {"note": "Idea"}),
    call(19, "read_note", {"note": "Plan"}),
    call(20, "read_note", {"note": "Inbox/Cafe\u0301.md"}),
    call(21, "read_note", {"note": "Missing"}),
    call(22, "read_note", {"note": "../outside.md"}),
    call(23, "read_note", {}),
    call(24, "list_folders"),
    call(25, "list_tags"),
    call(26, "list_skills"),
    call(27, "list_unprocessed_sources"),
    call(28, "read_note", {"path": "Sources/Chat.md"}),
]


def every_tool(names, first_id, arguments):
    return [call(first_id + i, name, arguments) for i, name in enumerate(names)]


def scenarios(names):
    return [
        ("protocol, every permission, trusted", {**ALL_FLAGS, "approval": "trusted"}, PROTOCOL),
        ("reading tools, every permission, always", {**ALL_FLAGS, "approval": "always"}, READS),
        ("every tool without arguments, every permission, always",
         {**ALL_FLAGS, "approval": "always"}, every_tool(names, 1, {})),
        ("every tool over the vault, every permission, always",
         {**ALL_FLAGS, "approval": "always"}, every_tool(names, 1, RICH)),
        ("every tool over the vault, every permission, important",
         {**ALL_FLAGS, "approval": "important"}, every_tool(names, 1, RICH)),
        ("every tool over the vault, every permission, trusted",
         {**ALL_FLAGS, "approval": "trusted"}, every_tool(names, 1, RICH)),
        ("every tool, default permissions", {}, every_tool(names, 1, RICH)),
        ("every tool, nothing allowed",
         {**{flag: False for flag in ALL_FLAGS}, "approval": "trusted"}, every_tool(names, 1, RICH)),
        ("every tool, no permissions file", None, every_tool(names, 1, RICH)),
        ("every tool, a vault that is not there", {**ALL_FLAGS, "approval": "trusted", "vaultPath": "<missing>"},
         every_tool(names, 1, RICH)),
        ("reading tools, a permissions file that is not JSON", "{\"canRead\": tru", READS[:3]),
    ]


def copy_vault(parent):
    vault = os.path.join(parent, "vault")
    shutil.copytree(FIXTURE, vault)
    files = sorted(os.path.relpath(os.path.join(folder, name), vault)
                   for folder, _, names in os.walk(vault) for name in names)
    for i, relative in enumerate(files):
        stamp = BASE_TIME + 3600 * i
        os.utime(os.path.join(vault, relative), (stamp, stamp))
    return vault


UUID = re.compile(r"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")
DATE = re.compile(r'("date" ?: ?)"[^"]*"')


# What depends on the day the suite runs: moments of this run, today's day text (as in the
# daily note's path), the coming review day, the 15 days of saved notes and days since activity.
TODAY = {datetime.date.today().isoformat(), datetime.datetime.now(datetime.timezone.utc).date().isoformat()}
NOW = re.compile(r"(\d{4}-\d{2}-\d{2})T\d{2}:\d{2}:\d{2}Z")
DAY = re.compile(r"\d{4}-\d{2}-\d{2}")
RECENT_DAYS = re.compile(r'((?:next_review|date)\\?" ?: ?\\?")\d{4}-\d{2}-\d{2}(\\?")')
DAYS_QUIET = re.compile(r'(days_quiet\\?" ?: ?)(\d+)')
LARGEST = "9223372036854775807"


def normalise(text, parent):
    text = text.replace(parent, "<tmp>").replace(parent.replace("/", "\\/"), "<tmp>")
    text = UUID.sub("<id>", text)
    text = NOW.sub(lambda m: "<now>" if m.group(1) in TODAY else m.group(0), text)
    text = RECENT_DAYS.sub(r"\1<day>\2", text)
    text = DAY.sub(lambda m: "<today>" if m.group(0) in TODAY else m.group(0), text)
    text = DAYS_QUIET.sub(lambda m: m.group(0) if m.group(2) == LARGEST else m.group(1) + "<days>", text)
    return DATE.sub(r'\1"<date>"', text)


def run(program, title, access, lines):
    with tempfile.TemporaryDirectory(prefix="zelk-replies-") as parent:
        vault = copy_vault(parent)
        support = os.path.join(parent, "support")
        os.mkdir(support)
        if isinstance(access, str):
            with open(os.path.join(support, "ai-access.json"), "w", encoding="utf-8") as file:
                file.write(access)
        elif access is not None:
            record = {"vaultPath": vault, **access}
            if record["vaultPath"] == "<missing>":
                record["vaultPath"] = os.path.join(parent, "missing")
            with open(os.path.join(support, "ai-access.json"), "w", encoding="utf-8") as file:
                json.dump(record, file)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": support,
               "ZELK_SUPPORT_DIR": support, "LANG": "C.UTF-8"}
        done = subprocess.run([program], input=("\n".join(lines) + "\n").encode("utf-8"),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=120)
        out = [f"## {title}"]
        out += [normalise(line, parent) for line in done.stdout.decode("utf-8").splitlines()]
        if done.stderr:
            out.append("stderr: " + normalise(done.stderr.decode("utf-8", "replace"), parent))
        out.append(f"exit: {done.returncode}")
        for name in ("proposals.json", "ai-actions.jsonl"):
            path = os.path.join(support, name)
            if os.path.exists(path):
                with open(path, encoding="utf-8") as file:
                    text = file.read()
                out.append(f"{name}:")
                # The queue is one JSON array: one proposal a line reads better in a diff.
                entries = ([json.dumps(entry, ensure_ascii=False, sort_keys=True) for entry in json.loads(text)]
                           if name == "proposals.json" else text.splitlines())
                out += [normalise(entry, parent) for entry in entries]
        return out


def main():
    program = sys.argv[1]
    record = "--record" in sys.argv[2:]
    listed = subprocess.run([program], input=(request(1, "tools/list") + "\n").encode(), stdout=subprocess.PIPE,
                            env={"PATH": os.environ.get("PATH", ""), "ZELK_SUPPORT_DIR": tempfile.gettempdir()},
                            check=True, timeout=60)
    names = [tool["name"] for tool in json.loads(listed.stdout)["result"]["tools"]]

    lines = []
    for title, access, requests in scenarios(names):
        lines += run(program, title, access, requests)
    text = "\n".join(lines) + "\n"

    if record:
        with open(GOLDEN, "w", encoding="utf-8") as file:
            file.write(text)
        return 0
    with open(GOLDEN, encoding="utf-8") as file:
        expected = file.read()
    if text == expected:
        return 0
    sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), text.splitlines(True),
                                               "recorded", "now"))
    return 1


if __name__ == "__main__":
    sys.exit(main())
