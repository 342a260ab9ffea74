#!/usr/bin/env python3
"""Independent check of a written canvas against the file it was read from.

Usage: check_roundtrip.py ORIGINAL WRITTEN. Exits non-zero with a message on the first
difference in the JSON Canvas 1.0 fields or in any key the writer should have kept."""
import json
import math
import sys

NODE_KNOWN = {"id", "type", "x", "y", "width", "height", "text", "color", "shape"}
EDGE_KNOWN = {"id", "fromNode", "fromSide", "toNode", "toSide", "fromEnd", "toEnd", "color", "label", "line"}
SIDES = {"top", "right", "bottom", "left"}
SHAPES = {"ellipse", "diamond", "sticky", "text"}


def fail(message):
    print(message)
    sys.exit(1)


def same(a, b, where):
    # Numbers compare by value (3.0 and 3 are one number); everything else structurally.
    if isinstance(a, bool) or isinstance(b, bool):
        if a is not b:
            fail(f"{where}: {a!r} != {b!r}")
    elif isinstance(a, (int, float)) and isinstance(b, (int, float)):
        if float(a) != float(b):
            fail(f"{where}: {a!r} != {b!r}")
    elif isinstance(a, dict) and isinstance(b, dict):
        if set(a) != set(b):
            fail(f"{where}: keys {sorted(a)} != {sorted(b)}")
        for key in a:
            same(a[key], b[key], f"{where}.{key}")
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            fail(f"{where}: lengths {len(a)} != {len(b)}")
        for i, (x, y) in enumerate(zip(a, b)):
            same(x, y, f"{where}[{i}]")
    elif a != b or type(a) is not type(b):
        fail(f"{where}: {a!r} != {b!r}")


def present(obj, key):
    return key in obj and obj[key] is not None


def round_half_away(value):
    return math.copysign(math.floor(abs(value) + 0.5), value)


def check_extras(original, written, known, where):
    for key, value in original.items():
        if key in known:
            continue
        if key not in written:
            fail(f"{where}: lost key {key!r}")
        same(value, written[key], f"{where}.{key}")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    original = json.loads(text) if text.strip() else {}
    with open(sys.argv[2], "rb") as f:
        raw = f.read()
    if not raw.endswith(b"}\n") or raw.endswith(b"\n\n"):
        fail("written file must end with one line feed after the closing brace")
    written = json.loads(raw.decode("utf-8"))

    check_extras(original, written, {"nodes", "edges", "strokes"}, "top")
    for key in ("nodes", "edges"):
        if not isinstance(written.get(key), list):
            fail(f"written file lacks the list {key!r}")

    nodes_in, nodes_out = original.get("nodes") or [], written["nodes"]
    if [n["id"] for n in nodes_in] != [n["id"] for n in nodes_out]:
        fail("node ids or their order changed")
    for a, b in zip(nodes_in, nodes_out):
        where = f"node {a['id']}"
        same(a.get("type") or "text", b["type"], where + ".type")
        for key in ("x", "y", "width", "height"):
            if not isinstance(b[key], int):
                fail(f"{where}.{key} is not written as a whole number")
            same(round_half_away(a[key]), b[key], f"{where}.{key}")
        for key in ("text", "color"):
            if present(a, key):
                same(a[key], b.get(key), f"{where}.{key}")
            elif key in b:
                fail(f"{where}.{key} appeared")
        shape = a.get("shape")
        if shape in SHAPES:
            same(shape, b.get("shape"), where + ".shape")
        elif "shape" in b:
            fail(f"{where}.shape should be left out")
        check_extras(a, b, NODE_KNOWN, where)

    edges_in, edges_out = original.get("edges") or [], written["edges"]
    if [e["id"] for e in edges_in] != [e["id"] for e in edges_out]:
        fail("edge ids or their order changed")
    for a, b in zip(edges_in, edges_out):
        where = f"edge {a['id']}"
        same(a["fromNode"], b["fromNode"], where + ".fromNode")
        same(a["toNode"], b["toNode"], where + ".toNode")
        for key in ("fromSide", "toSide"):
            if a.get(key) in SIDES:
                same(a[key], b.get(key), f"{where}.{key}")
            elif key in b:
                fail(f"{where}.{key} should be left out")
        if a.get("fromEnd") == "arrow":
            same("arrow", b.get("fromEnd"), where + ".fromEnd")
        elif "fromEnd" in b:
            fail(f"{where}.fromEnd should be left out")
        same("none" if a.get("toEnd") == "none" else "arrow", b.get("toEnd"), where + ".toEnd")
        for key in ("color", "label"):
            if present(a, key):
                same(a[key], b.get(key), f"{where}.{key}")
        if a.get("line") == "elbow":
            same("elbow", b.get("line"), where + ".line")
        elif "line" in b:
            fail(f"{where}.line should be left out")
        check_extras(a, b, EDGE_KNOWN, where)

    strokes_in = original.get("strokes") or []
    if strokes_in:
        for a, b in zip(strokes_in, written["strokes"]):
            for key in ("id", "points", "width"):
                same(a[key], b[key], f"stroke {a['id']}.{key}")
            if set(b) - {"id", "points", "width", "color"}:
                fail(f"stroke {a['id']} kept keys that are not its own")
    elif "strokes" in written:
        fail("an empty stroke list should be left out")
    print("ok")


main()
