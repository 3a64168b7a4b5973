#!/usr/bin/env python3
"""Makes the web app's icons: a graduation cap over a rising sun on the game's blue, as PNG files.

    tools/make_icons.py FOLDER     writes icon-192.png, icon-512.png and icon-maskable-512.png

The picture is described below in fractions of the icon's size, so every size is the same drawing;
the maskable one keeps the drawing inside the middle 80 % that launchers leave uncut.
"""
import math
import os
import struct
import sys
import zlib

BLUE = (46, 79, 128)
DEEP = (26, 35, 51)
SUN = (255, 196, 61)
CAP = (30, 30, 38)
TASSEL = (229, 57, 53)


def inside_polygon(x, y, points):
    hit = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def colour_at(u, v, rounded):
    """The colour at (u, v) in 0..1, y down; None outside the rounded corners."""
    r = 0.18
    if rounded:
        cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
        if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
            return None
    t = v
    colour = tuple(round(a + (b - a) * t) for a, b in zip(BLUE, DEEP))
    if (u - 0.5) ** 2 + (v - 0.72) ** 2 < 0.25 ** 2 and v < 0.8:
        colour = SUN
    board = [(0.5, 0.2), (0.88, 0.36), (0.5, 0.52), (0.12, 0.36)]
    crown = [(0.3, 0.42), (0.7, 0.42), (0.7, 0.6), (0.5, 0.66), (0.3, 0.6)]
    if inside_polygon(u, v, crown) or inside_polygon(u, v, board):
        colour = CAP
    if abs(u - 0.8) < 0.012 and 0.37 < v < 0.62 or math.hypot(u - 0.8, v - 0.64) < 0.035:
        colour = TASSEL
    return colour


def png(size, margin, rounded):
    rows = []
    samples = ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))  # 4 per pixel, smooth edges
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sx, sy in samples:
                u = ((x + sx) / size - margin) / (1 - 2 * margin)
                v = ((y + sy) / size - margin) / (1 - 2 * margin)
                c = colour_at(u, v, rounded) if 0 <= u <= 1 and 0 <= v <= 1 else None
                if c is None and margin > 0:
                    c = BLUE  # a maskable icon is full bleed
                if c is not None:
                    acc = [acc[0] + c[0], acc[1] + c[1], acc[2] + c[2], acc[3] + 255]
            row += bytes(round(a / len(samples)) for a in acc)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, size, margin, rounded in (("icon-192.png", 192, 0.0, True), ("icon-512.png", 512, 0.0, True),
                                        ("icon-maskable-512.png", 512, 0.1, False)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(size, margin, rounded))


if __name__ == "__main__":
    main()
