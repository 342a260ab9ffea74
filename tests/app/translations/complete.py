#!/usr/bin/env python3
# Every text the application shows through the catalog has one translation in each catalog file:
# an English key in the code that a .ts file lacks (or leaves unfinished) would reach Portuguese
# and Spanish users in English.
#   python3 complete.py APP_SOURCE_DIR TS_FILE...
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

KEY = re.compile(r'Catalog::(?:tr|local)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)')
PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')


SIMPLE = {"n": b"\n", "t": b"\t", "r": b"\r", '"': b'"', "'": b"'", "\\": b"\\", "?": b"?", "0": b"\0"}


def unescape(text):
    # A C++ string literal's bytes (UTF-8 source, \x and \u escapes), read as UTF-8.
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        kind = text[i + 1]
        if kind == "x":
            digits = re.match(r"[0-9A-Fa-f]+", text[i + 2:]).group(0)
            out.append(int(digits, 16) & 0xFF)
            i += 2 + len(digits)
        elif kind in "uU":
            size = 4 if kind == "u" else 8
            out += chr(int(text[i + 2:i + 2 + size], 16)).encode("utf-8")
            i += 2 + size
        elif kind in "01234567":
            digits = re.match(r"[0-7]{1,3}", text[i + 1:]).group(0)
            out.append(int(digits, 8) & 0xFF)
            i += 1 + len(digits)
        else:
            out += SIMPLE.get(kind, kind.encode("utf-8"))
            i += 2
    return out.decode("utf-8")


def keys(source_dir):
    found = {}
    for path in sorted(pathlib.Path(source_dir).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for match in KEY.finditer(path.read_text(encoding="utf-8")):
            key = "".join(unescape(piece) for piece in PIECE.findall(match.group(1)))
            found.setdefault(key, f"{path.name}")
    return found


def translations(ts_file, twice):
    done = {}
    for message in ET.parse(ts_file).getroot().iter("message"):
        source = message.findtext("source") or ""
        if source in done:
            twice.append(f"{pathlib.Path(ts_file).name}: {source!r} is listed twice")
        # lrelease keeps the last of several translations, so a message holding two (or two
        # sources) shows one text under another's key.
        if len(message.findall("source")) != 1 or len(message.findall("translation")) != 1:
            twice.append(f"{pathlib.Path(ts_file).name}: {source!r} holds more than one text")
        translation = message.find("translation")
        finished = translation is not None and translation.get("type") not in ("unfinished", "obsolete")
        if finished and (translation.text or list(translation)):
            done[source] = True
    return done


def main():
    source_dir, ts_files = sys.argv[1], sys.argv[2:]
    wanted = keys(source_dir)
    missing = []
    for ts_file in ts_files:
        have = translations(ts_file, missing)
        for key, where in wanted.items():
            if key not in have:
                missing.append(f"{pathlib.Path(ts_file).name}: {key!r} ({where})")
    for line in missing:
        print(line)
    if not wanted:
        print("no catalog texts found under", source_dir)
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
