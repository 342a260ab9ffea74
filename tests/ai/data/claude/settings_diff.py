# Compares two Claude Desktop settings files with Python's own JSON reader: everything but the
# "zelk" server must be equal. Prints the "zelk" entry of the second file (or null) as JSON.
import json
import sys

def without_zelk(settings):
    servers = settings.get("mcpServers")
    if isinstance(servers, dict):
        servers = {k: v for k, v in servers.items() if k != "zelk"}
        settings = dict(settings, mcpServers=servers)
    return settings

with open(sys.argv[1], "rb") as f:
    before = json.loads(f.read() or b"{}")
with open(sys.argv[2], "rb") as f:
    after = json.loads(f.read())
if without_zelk(before) != without_zelk(after):
    print("settings differ:\n%r\n%r" % (without_zelk(before), without_zelk(after)), file=sys.stderr)
    sys.exit(1)
print(json.dumps((after.get("mcpServers") or {}).get("zelk")))
