#!/usr/bin/env python3
# Every text the application shows through the catalog has one translation in each catalog file:
# an English key in the code (the screens' and the core's) that a .ts file lacks (or leaves
# unfinished) would reach Portuguese and Spanish users in English. A counted text
# (Catalog::tr(KEY, nullptr, count)) is a numerus message with one non-empty form per plural form
# of the file's language in every catalog, the English one included: without it "1 notes" shows.
#   python3 complete.py SOURCE_DIR... TS_FILE...
# The English catalog (a file named *_en.ts) is checked for the counted texts only.
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

KEY = re.compile(r'Catalog::(?:tr|local)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)(,\s*nullptr\s*,)?')
PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"')
# Plural forms of each catalog language, as lrelease counts them.
FORMS = {"en": 2, "pt_BR": 2, "es": 2}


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


def keys(source_dirs):
    # Each key with where it was first seen and whether it is counted there.
    found = {}
    for source_dir in source_dirs:
        for path in sorted(pathlib.Path(source_dir).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for match in KEY.finditer(path.read_text(encoding="utf-8")):
                key = "".join(unescape(piece) for piece in PIECE.findall(match.group(1)))
                found.setdefault(key, (path.name, match.group(2) is not None))
    return found


def language(ts_file):
    return ET.parse(ts_file).getroot().get("language", "")


def translations(ts_file, problems):
    # source -> "plain" or "counted" for each finished message; a counted one only when it has
    # all its forms.
    name = pathlib.Path(ts_file).name
    forms = FORMS.get(language(ts_file))
    done = {}
    seen = set()
    for message in ET.parse(ts_file).getroot().iter("message"):
        source = message.findtext("source") or ""
        if source in seen:
            problems.append(f"{name}: {source!r} is listed twice")
        seen.add(source)
        # lrelease keeps the last of several translations, so a message holding two (or two
        # sources) shows one text under another's key.
        if len(message.findall("source")) != 1 or len(message.findall("translation")) != 1:
            problems.append(f"{name}: {source!r} holds more than one text")
        translation = message.find("translation")
        if translation is None or translation.get("type") in ("unfinished", "obsolete"):
            continue
        if message.get("numerus") == "yes":
            texts = [form.text or "" for form in translation.findall("numerusform")]
            if forms is None or len(texts) != forms or not all(texts):
                problems.append(f"{name}: {source!r} needs {forms} non-empty plural forms, has {texts!r}")
                continue
            done[source] = "counted"
        elif translation.text or list(translation):
            done[source] = "plain"
    return done


def main():
    arguments = sys.argv[1:]
    source_dirs = [a for a in arguments if not a.endswith(".ts")]
    ts_files = [a for a in arguments if a.endswith(".ts")]
    wanted = keys(source_dirs)
    problems = []
    for ts_file in ts_files:
        english = ts_file.endswith("_en.ts")
        have = translations(ts_file, problems)
        for key, (where, counted) in wanted.items():
            kind = have.get(key)
            if counted and kind != "counted":
                problems.append(f"{pathlib.Path(ts_file).name}: {key!r} ({where}) is counted: it needs a numerus message")
            elif not counted and not english and kind != "plain":
                problems.append(f"{pathlib.Path(ts_file).name}: {key!r} ({where})")
            elif not counted and kind == "counted":
                problems.append(f"{pathlib.Path(ts_file).name}: {key!r} ({where}) is a numerus message but no count is given")
    for line in problems:
        print(line)
    if not wanted:
        print("no catalog texts found under", " ".join(source_dirs))
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
