#!/usr/bin/python3
"""Writes the pictures of the background list's two fixed entries, 130 x 80 pixels with alpha, next to this script:

- tools/virtual_background/Transparent.png: a dark head-and-shoulders silhouette on a light chequerboard (what shows
  through where the background is made transparent);
- tools/virtual_background/NoBackground.png: a plain light grey rounded rectangle.

Drawn here with the standard library only (each pixel sampled 4 x 4 times for smooth edges) and written as 8-bit
RGBA PNG files. Run it with /usr/bin/python3 after changing a drawing; the written files are committed with it.
--check writes nothing and exits non-zero when a committed file differs.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 130, 80
SAMPLES = 4
RADIUS = 8.0


def png(pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def inside_rounded(x, y):
    """Whether the point lies in the picture's rectangle with rounded corners."""
    cx = min(max(x, RADIUS), WIDTH - RADIUS)
    cy = min(max(y, RADIUS), HEIGHT - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def inside_silhouette(x, y):
    head = ((x - 65.0) / 13.0) ** 2 + ((y - 32.0) / 15.0) ** 2 <= 1.0
    neck = abs(x - 65.0) <= 6.0 and 40.0 <= y <= 54.0
    # The shoulders: the upper half of a wide ellipse whose centre lies at the bottom edge.
    shoulders = y >= 52.0 and ((x - 65.0) / 36.0) ** 2 + ((y - 80.0) / 28.0) ** 2 <= 1.0
    return head or neck or shoulders


def render(colour_at):
    rows = []
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = colour_at(x, y)
                    if colour is None:
                        continue
                    r, g, b = colour
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += 1.0
            count = SAMPLES * SAMPLES
            if acc[3] == 0:
                row += [0, 0, 0, 0]
            else:
                row += [int(round(acc[0] / acc[3])), int(round(acc[1] / acc[3])), int(round(acc[2] / acc[3])),
                        int(round(255.0 * acc[3] / count))]
        rows.append(row)
    return png(rows)


def transparent(x, y):
    if not inside_rounded(x, y):
        return None
    if inside_silhouette(x, y):
        return (58, 62, 70)
    light = (int(x // 10) + int(y // 10)) % 2 == 0
    return (236, 236, 236) if light else (200, 200, 200)


def no_background(x, y):
    return (214, 216, 220) if inside_rounded(x, y) else None


def main():
    check = "--check" in sys.argv[1:]
    folder = os.path.join(HERE, "tools", "virtual_background")
    differs = False
    for name, draw in (("Transparent.png", transparent), ("NoBackground.png", no_background)):
        data = render(draw)
        path = os.path.join(folder, name)
        if check:
            try:
                with open(path, "rb") as f:
                    differs |= f.read() != data
            except OSError:
                differs = True
            continue
        os.makedirs(folder, exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if check and differs:
        print("the background entries' pictures differ from what make_background_entries.py draws")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
