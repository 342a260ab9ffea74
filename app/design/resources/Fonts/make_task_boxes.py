#!/usr/bin/env python3
# Writes TaskBoxes.ttf beside this file: a TrueType font of two glyphs, the ballot box U+2610
# and the ballot box with check U+2611, so exported pages show task boxes whatever fonts the
# machine has. Run by hand when the drawing changes; the build uses the committed file.
import math
import os
import struct

UNITS = 1000
ASCENT, DESCENT, GAP = 905, 212, 33
ADVANCE = 800
FAMILY = "Zelk Task Boxes"


def square(left, bottom, right, top, clockwise):
    points = [(left, bottom), (left, top), (right, top), (right, bottom)]
    return points if clockwise else list(reversed(points))


def area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def stroke(path, width):
    # The outline of a polyline `width` thick, mitred at its joints, flat at its ends.
    half = width / 2
    normals = []
    for (x0, y0), (x1, y1) in zip(path, path[1:]):
        length = math.hypot(x1 - x0, y1 - y0)
        normals.append(((y0 - y1) / length, (x1 - x0) / length))

    def side(sign):
        out = [(path[0][0] + sign * half * normals[0][0], path[0][1] + sign * half * normals[0][1])]
        for i in range(1, len(path) - 1):
            nx, ny = normals[i - 1][0] + normals[i][0], normals[i - 1][1] + normals[i][1]
            scale = half / (nx * normals[i][0] + ny * normals[i][1])
            out.append((path[i][0] + sign * nx * scale, path[i][1] + sign * ny * scale))
        out.append((path[-1][0] + sign * half * normals[-1][0], path[-1][1] + sign * half * normals[-1][1]))
        return out

    points = side(1) + list(reversed(side(-1)))
    return [(round(x), round(y)) for x, y in points]


def box():
    # Outer edge clockwise, the hole counter-clockwise (TrueType's non-zero fill).
    return [square(90, -20, 710, 600, True), square(150, 40, 650, 540, False)]


def checked():
    tick = stroke([(235, 315), (360, 185), (590, 465)], 72)
    if area(tick) > 0:  # counter-clockwise: make it an outer contour
        tick.reverse()
    return box() + [tick]


def glyph(contours):
    if not contours:
        return b""
    xs = [x for c in contours for x, _ in c]
    ys = [y for c in contours for _, y in c]
    data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    ends, count = [], 0
    for c in contours:
        count += len(c)
        ends.append(count - 1)
    data += struct.pack(">%dH" % len(ends), *ends)
    data += struct.pack(">H", 0)  # no instructions
    points = [p for c in contours for p in c]
    data += bytes([0x01] * len(points))  # every point on the curve, coordinates as shorts
    last = 0
    for x, _ in points:
        data += struct.pack(">h", x - last)
        last = x
    last = 0
    for _, y in points:
        data += struct.pack(">h", y - last)
        last = y
    return data + b"\0" * (-len(data) % 4)


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def name_table():
    records = [(1, FAMILY), (2, "Regular"), (3, FAMILY + " 1.0"), (4, FAMILY), (5, "Version 1.0"),
               (6, FAMILY.replace(" ", "") + "-Regular")]
    strings = b""
    entries = b""
    for name_id, text in records:
        raw = text.encode("utf-16-be")
        entries += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(raw), len(strings))
        strings += raw
    return struct.pack(">HHH", 0, len(records), 6 + 12 * len(records)) + entries + strings


def cmap_table(codes):
    # Format 4: one segment per code, then the closing 0xFFFF segment.
    segments = [(code, code, glyph_id - code) for code, glyph_id in codes] + [(0xFFFF, 0xFFFF, 1)]
    count = len(segments)
    search = 2 ** int(math.log2(count)) * 2
    body = struct.pack(">HHHH", count * 2, search, int(math.log2(search // 2)), count * 2 - search)
    body += struct.pack(">%dH" % count, *[end for _, end, _ in segments]) + struct.pack(">H", 0)
    body += struct.pack(">%dH" % count, *[start for start, _, _ in segments])
    body += struct.pack(">%dh" % count, *[delta for _, _, delta in segments])
    body += struct.pack(">%dH" % count, *([0] * count))
    subtable = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def font():
    outlines = [[], box(), checked()]  # .notdef is empty
    glyphs = [glyph(c) for c in outlines]
    offsets, position = [], 0
    for g in glyphs:
        offsets.append(position)
        position += len(g)
    offsets.append(position)
    xs = [x for c in outlines for p in c for x, _ in p]
    ys = [y for c in outlines for p in c for _, y in p]
    bounds = (min(xs), min(ys), max(xs), max(ys))
    points = max(sum(len(c) for c in o) for o in outlines)
    contours = max(len(o) for o in outlines)

    tables = {
        b"OS/2": struct.pack(">HhHHHhhhhhhhhhhh10s4IIHHHhhhHHII", 3, ADVANCE, 400, 5, 0,
                             650, 700, 0, 140, 650, 700, 0, 480, 50, 259, 0,
                             bytes([2, 11, 6, 4, 2, 2, 2, 2, 2, 4]), 0, 1 << 14, 0, 0, 0x534B4C5A,
                             0x0040, 0x2610, 0x2611, ASCENT, -DESCENT, GAP, ASCENT, DESCENT, 1, 0)
                 + struct.pack(">hhHHH", 500, 700, 0, 0x20, 0),
        b"cmap": cmap_table([(0x2610, 1), (0x2611, 2)]),
        b"glyf": b"".join(glyphs),
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS,
                             0, 0, *bounds, 0, 8, 2, 1, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, ASCENT, -DESCENT, GAP, ADVANCE,
                             0, 0, bounds[2], 1, 0, 0, 0, 0, 0, 0, 0, len(glyphs)),
        b"hmtx": b"".join(struct.pack(">Hh", ADVANCE, min((x for p in o for x, _ in p), default=0))
                          for o in outlines),
        b"loca": struct.pack(">%dI" % len(offsets), *offsets),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), points, contours,
                             0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        b"name": name_table(),
        b"post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
    }
    tags = sorted(tables)
    count = len(tags)
    search = 2 ** int(math.log2(count)) * 16
    header = struct.pack(">IHHHH", 0x00010000, count, search, int(math.log2(search // 16)), count * 16 - search)
    offset = 12 + 16 * count
    directory, data = b"", b""
    for tag in tags:
        table = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(table), offset + len(data), len(table))
        data += table + b"\0" * (-len(table) % 4)
    whole = header + directory + data
    # head's checkSumAdjustment makes the whole file sum to the magic number.
    adjustment = (0xB1B0AFBA - checksum(whole)) & 0xFFFFFFFF
    head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
    return whole[:head_at + 8] + struct.pack(">I", adjustment) + whole[head_at + 12:]


if __name__ == "__main__":
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "TaskBoxes.ttf"), "wb") as out:
        out.write(font())
