#!/usr/bin/python3
"""Writes the gallery's "no image" picture, gallery/no_image.jpg, next to this script: the ground a gallery tile
shows while a file has no thumbnail, a pale blue-grey with fine diagonal hatching and no centre of its own, since
tiles of every size show it from its top-left corner. 360 x 244 pixels covers the largest tile at 200 %.

Drawn here with the standard library only (each pixel sampled 4 x 4 times for smooth edges), then encoded as a
baseline JPEG by ImageMagick (/usr/bin/convert, Debian's imagemagick). Run it with /usr/bin/python3 after changing
the drawing; the written file is committed with it. --check writes nothing and exits non-zero when the committed
file's pixels differ from the drawing by more than the encoder's rounding.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "gallery", "no_image.jpg")
WIDTH, HEIGHT = 360, 244
SAMPLES = 4
GROUND = (0xED, 0xF6, 0xFA)
HATCH = (0xDD, 0xEA, 0xF0)
PERIOD = 12.0
LINE = 3.0


def pixels():
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            inside = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = x + (sx + 0.5) / SAMPLES
                    py = y + (sy + 0.5) / SAMPLES
                    if (px + py) % PERIOD < LINE:
                        inside += 1
            share = inside / (SAMPLES * SAMPLES)
            row += bytes(round(g + (h - g) * share) for g, h in zip(GROUND, HATCH))
        rows.append(bytes(row))
    return rows


def ppm(rows):
    return b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + b"".join(rows)


def encode(data):
    return subprocess.run(["/usr/bin/convert", "ppm:-", "-quality", "92", "-strip", "jpg:-"], input=data,
                          stdout=subprocess.PIPE, check=True).stdout


def decode(path):
    return subprocess.run(["/usr/bin/convert", path, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                          check=True).stdout


def main():
    rows = pixels()
    if "--check" in sys.argv[1:]:
        drawn = ppm(rows)
        stored = decode(TARGET)
        if len(stored) != len(drawn):
            print("gallery/no_image.jpg: size differs")
            return 1
        header = len(drawn) - WIDTH * HEIGHT * 3
        worst = max(abs(a - b) for a, b in zip(drawn[header:], stored[header:]))
        if worst > 12:
            print("gallery/no_image.jpg differs from its drawing")
            return 1
        return 0
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    with open(TARGET, "wb") as f:
        f.write(encode(ppm(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
