#!/usr/bin/python3
"""Writes the program's window icon, Vezmora_regular.ico and Vezmora_lite.ico (the two build flavours name their
icon with their suffix), next to this script: the camera of the Material Icons set in white on a rounded square of
the themes' accent blue, as PNG pictures of 16, 32, 48 and 256 pixels in one .ico file. It is the same mark as the
theme's logo icons.

The camera is read from the font of Debian's fonts-material-design-icons-iconfont package (Apache 2.0, see
../themes/icons/LICENSE-material-icons.txt) and rasterised here, with 4 by 4 samples a pixel, so that the files
depend on nothing but the font.

Run it with Debian's /usr/bin/python3 (python3-fonttools); the written files are committed with it. --check writes
them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# The generators run from the source tree, which is to hold no compiled leftovers of them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "themes"))

import material_font  # noqa: E402
from fontTools.pens.basePen import BasePen  # noqa: E402

NAMES = ["Vezmora_regular.ico", "Vezmora_lite.ico"]
SIZES = [16, 32, 48, 256]
GROUND = (0x40, 0x94, 0xF7)
SIGN = (0xFF, 0xFF, 0xFF)
MARK = "videocam"
SAMPLES = 4


class PolygonPen(BasePen):
    """Collects a glyph's outline as closed polygons, its curves cut into short straight pieces."""

    def __init__(self, glyph_set, transform):
        super().__init__(glyph_set)
        self.transform = transform
        self.polygons = []
        self.current = []

    def point(self, pt):
        a, b, c, d, e, f = self.transform
        return (a * pt[0] + c * pt[1] + e, b * pt[0] + d * pt[1] + f)

    def _moveTo(self, pt):
        self.current = [self.point(pt)]
        self.last = pt

    def _lineTo(self, pt):
        self.current.append(self.point(pt))
        self.last = pt

    def _qCurveToOne(self, pt1, pt2):
        p0 = self.last
        for i in range(1, 9):
            t = i / 8
            x = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * pt1[0] + t * t * pt2[0]
            y = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * pt1[1] + t * t * pt2[1]
            self.current.append(self.point((x, y)))
        self.last = pt2

    def _curveToOne(self, pt1, pt2, pt3):
        p0 = self.last
        for i in range(1, 13):
            t = i / 12
            u = 1 - t
            x = u ** 3 * p0[0] + 3 * u * u * t * pt1[0] + 3 * u * t * t * pt2[0] + t ** 3 * pt3[0]
            y = u ** 3 * p0[1] + 3 * u * u * t * pt1[1] + 3 * u * t * t * pt2[1] + t ** 3 * pt3[1]
            self.current.append(self.point((x, y)))
        self.last = pt3

    def _closePath(self):
        if len(self.current) > 2:
            self.polygons.append(self.current)
        self.current = []


def rounded_square(size, radius):
    corners = [(size - radius, radius, -90), (size - radius, size - radius, 0), (radius, size - radius, 90),
               (radius, radius, 180)]
    points = []
    for cx, cy, start in corners:
        for i in range(9):
            angle = math.radians(start + 90 * i / 8)
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return [points]


def coverage(polygons, size):
    """The share of each pixel's samples inside the polygons (non-zero winding), row by row."""
    n = size * SAMPLES
    edges = []
    for polygon in polygons:
        for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
            if y0 != y1:
                edges.append((x0 * SAMPLES, y0 * SAMPLES, x1 * SAMPLES, y1 * SAMPLES))
    cover = [[0] * size for _ in range(size)]
    for row in range(n):
        y = row + 0.5
        crossings = []
        for x0, y0, x1, y1 in edges:
            if (y0 <= y < y1) or (y1 <= y < y0):
                crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
        crossings.sort()
        winding = 0
        line = cover[row // SAMPLES]
        for i, (x, direction) in enumerate(crossings):
            winding += direction
            if winding != 0 and i + 1 < len(crossings):
                start = max(0, int(math.ceil(x - 0.5)))
                end = min(n, int(math.ceil(crossings[i + 1][0] - 0.5)))
                for sample in range(start, end):
                    line[sample // SAMPLES] += 1
    full = SAMPLES * SAMPLES
    return [[c / full for c in line] for line in cover]


def picture(font, size):
    """The mark as straight-alpha RGBA rows."""
    ground = coverage(rounded_square(size, size * 0.22), size)
    inner = size * 0.72
    offset = (size - inner) / 2
    scale = inner / font.em
    pen = PolygonPen(font.glyphs, (scale, 0, 0, -scale, offset, offset + inner))
    font.glyphs[font.names[MARK]].draw(pen)
    sign = coverage(pen.polygons, size)
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            s = min(1.0, sign[y][x])
            colour = [round(g + (w - g) * s) for g, w in zip(GROUND, SIGN)]
            row += bytes(colour + [round(255 * min(1.0, ground[y][x]))])
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(pictures):
    """An icon file holding each (size, PNG data) as an entry of its own."""
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    entries, data = b"", b""
    for size, image in pictures:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return header + entries + data


def write(target, here):
    font = material_font.Font()
    icon = ico([(size, png(picture(font, size), size)) for size in SIZES])
    for name in NAMES:
        with open(os.path.join(target, name), "wb") as out:
            out.write(icon)
    return list(NAMES)


if __name__ == "__main__":
    sys.exit(material_font.run(write, lambda folder: NAMES, HERE, sys.argv))
