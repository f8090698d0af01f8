#!/usr/bin/env python3
"""Draws the pairing dialog's pictures with the standard library only, at twice their design size:

    images/introduction.png  640 x 426  a phone showing a pairing code beside a monitor with a camera picture
    images/error.png         142 x 142  a red disc with a white cross
    images/iphone.png        174 x 352  a phone whose screen shows a camera and a tick

Run: /usr/bin/python3 ui/dialogs/mobile_connect/make_pairing_pictures.py [--check]
With --check nothing is written; the exit status says whether the files are what this script draws.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ACCENT = (0x40, 0x94, 0xF7, 255)
DARK = (0x2B, 0x3A, 0x4A, 255)
PALE = (0xE3, 0xEC, 0xF5, 255)
WHITE = (255, 255, 255, 255)
RED = (0xE5, 0x4B, 0x4B, 255)
SAMPLES = 4


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def shape(self, inside, box, colour):
        """Blends colour over the pixels of box (x0, y0, x1, y1) by the share of samples inside(x, y) holds."""
        x0, y0, x1, y1 = (max(0, int(box[0])), max(0, int(box[1])),
                          min(self.width, int(box[2]) + 1), min(self.height, int(box[3]) + 1))
        step = 1.0 / SAMPLES
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                alpha = hits / (SAMPLES * SAMPLES) * colour[3] / 255.0
                pixel = self.pixels[y * self.width + x]
                for i in range(3):
                    pixel[i] = pixel[i] * (1 - alpha) + colour[i] * alpha
                pixel[3] = pixel[3] + (255 - pixel[3]) * alpha

    def rounded(self, x0, y0, x1, y1, radius, colour):
        def inside(x, y):
            if x < x0 or x > x1 or y < y0 or y > y1:
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
        self.shape(inside, (x0, y0, x1, y1), colour)

    def disc(self, cx, cy, radius, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius,
                   (cx - radius, cy - radius, cx + radius, cy + radius), colour)

    def line(self, ax, ay, bx, by, width, colour):
        length2 = (bx - ax) ** 2 + (by - ay) ** 2

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / length2))
            px, py = ax + t * (bx - ax), ay + t * (by - ay)
            return (x - px) ** 2 + (y - py) ** 2 <= (width / 2.0) ** 2
        pad = width
        self.shape(inside, (min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad), colour)

    def png(self):
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                rows += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a))))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
                chunk(b"IEND", b""))


def code_pattern(canvas, x0, y0, size, colour):
    """A made-up pattern in the look of a two-dimensional code: three corner squares and a fixed scatter."""
    cell = size / 11.0
    for cx, cy in ((0, 0), (8, 0), (0, 8)):
        canvas.rounded(x0 + cx * cell, y0 + cy * cell, x0 + (cx + 3) * cell, y0 + (cy + 3) * cell, cell * 0.4, colour)
        canvas.rounded(x0 + (cx + 0.8) * cell, y0 + (cy + 0.8) * cell, x0 + (cx + 2.2) * cell, y0 + (cy + 2.2) * cell,
                       cell * 0.2, WHITE)
        canvas.rounded(x0 + (cx + 1.1) * cell, y0 + (cy + 1.1) * cell, x0 + (cx + 1.9) * cell, y0 + (cy + 1.9) * cell,
                       cell * 0.2, colour)
    seed = 7
    for gy in range(11):
        for gx in range(11):
            if (gx < 4 and gy < 4) or (gx > 6 and gy < 4) or (gx < 4 and gy > 6):
                continue
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            if seed % 5 < 2:
                canvas.rounded(x0 + gx * cell, y0 + gy * cell, x0 + (gx + 1) * cell, y0 + (gy + 1) * cell,
                               cell * 0.2, colour)


def camera(canvas, cx, cy, scale, colour):
    canvas.rounded(cx - 22 * scale, cy - 14 * scale, cx + 10 * scale, cy + 14 * scale, 5 * scale, colour)
    canvas.shape(lambda x, y: x >= cx + 12 * scale and abs(y - cy) <= (x - cx - 8 * scale) * 0.7 and
                 x <= cx + 24 * scale, (cx + 10 * scale, cy - 12 * scale, cx + 24 * scale, cy + 12 * scale), colour)


def introduction():
    c = Canvas(640, 426)
    c.rounded(40, 36, 600, 400, 40, PALE)
    # The monitor, with the camera picture on its screen.
    c.rounded(250, 96, 560, 296, 14, DARK)
    c.rounded(262, 108, 548, 284, 8, WHITE)
    camera(c, 410, 196, 2.4, ACCENT)
    c.rounded(385, 296, 425, 336, 4, DARK)
    c.rounded(340, 334, 470, 346, 6, DARK)
    # The phone in front, showing the code.
    c.rounded(96, 120, 236, 382, 22, DARK)
    c.rounded(106, 140, 226, 362, 12, WHITE)
    c.rounded(146, 128, 186, 133, 2.5, (0x55, 0x66, 0x77, 255))
    code_pattern(c, 121, 196, 90, DARK)
    return c


def error():
    c = Canvas(142, 142)
    c.disc(71, 71, 66, RED)
    c.line(48, 48, 94, 94, 12, WHITE)
    c.line(94, 48, 48, 94, 12, WHITE)
    return c


def iphone():
    c = Canvas(174, 352)
    c.rounded(4, 4, 170, 348, 28, DARK)
    c.rounded(16, 30, 158, 322, 14, WHITE)
    c.rounded(67, 14, 107, 20, 3, (0x55, 0x66, 0x77, 255))
    c.rounded(62, 332, 112, 338, 3, (0x55, 0x66, 0x77, 255))
    camera(c, 90, 150, 2.0, ACCENT)
    c.disc(87, 232, 26, ACCENT)
    c.line(74, 232, 84, 242, 7, WHITE)
    c.line(84, 242, 102, 222, 7, WHITE)
    return c


def main():
    check = "--check" in sys.argv[1:]
    ok = True
    for name, draw in (("introduction.png", introduction), ("error.png", error), ("iphone.png", iphone)):
        path = os.path.join(HERE, "images", name)
        data = draw().png()
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                print("differs: " + path)
                ok = False
        else:
            with open(path, "wb") as f:
                f.write(data)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
