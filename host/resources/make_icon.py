#!/usr/bin/env python3
"""Draws the host's icon (256 x 256, 32-bit RGBA) and writes it as a PNG-compressed .ico.

Run: python3 make_icon.py velmorant_updater.ico
The picture: a dark rounded tile with a glowing cyan ring and an upward chevron (an update).
"""
import math
import struct
import sys
import zlib

SIZE = 256


def clamp(v):
    return max(0.0, min(1.0, v))


def coverage(distance):
    # Anti-aliased edge: 1 inside, 0 outside, linear over one pixel.
    return clamp(0.5 - distance)


def rounded_box(x, y, half, radius):
    qx = abs(x) - (half - radius)
    qy = abs(y) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def blend(dst, src, alpha):
    return tuple(d * (1 - alpha) + s * alpha for d, s in zip(dst, src))


def pixel(x, y):
    cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    tile = coverage(rounded_box(cx, cy, 120, 44))
    if tile <= 0:
        return (0, 0, 0, 0)
    shade = 0.10 + 0.08 * (1 - (y / SIZE))
    color = (shade * 0.55, shade * 0.75, shade * 1.25)
    r = math.hypot(cx, cy)
    ring = abs(r - 84) - 9
    glow = math.exp(-max(ring, 0) / 10.0) * 0.45
    color = blend(color, (0.0, 0.85, 0.95), clamp(glow))
    color = blend(color, (0.25, 0.95, 1.0), coverage(ring))
    chevron = min(segment(cx, cy, -42, 22, 0, -24), segment(cx, cy, 0, -24, 42, 22)) - 11
    stem = segment(cx, cy, 0, -10, 0, 48) - 11
    arrow = min(chevron, stem)
    color = blend(color, (1.0, 0.72, 0.18), coverage(arrow))
    return tuple(int(round(clamp(c) * 255)) for c in color) + (int(round(tile * 255)),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(image):
    # One entry; width and height 0 mean 256.
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            row.extend(pixel(x, y))
        rows.append(row)
    with open(sys.argv[1], "wb") as out:
        out.write(ico(png(SIZE, SIZE, rows)))


if __name__ == "__main__":
    main()
