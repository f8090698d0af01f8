#!/usr/bin/python3
"""Draws the built-in animated GIF effects and writes them as one effect pack.

    make_gif_effects.py OUT

OUT is a ZIP archive: "effect_pack_info.json" naming the "GIFS" category, then one vzv2 package per effect
("<name>.vzv"). Each package holds what the program itself makes of a GIF picture: "effect.json", three previews,
"properties.json" and the picture under "images/main/". Everything is drawn here with the standard library only
(a palette GIF encoder with LZW, a PNG encoder over zlib), and the same script always writes the same bytes.
"""
import io
import json
import math
import os
import struct
import sys
import zipfile
import zlib

SIDE = 128  # the GIF's width and height
FRAMES = 12
DELAY = 8  # hundredths of a second per frame
STAMP = (2026, 1, 1, 0, 0, 0)


# ---- drawing ----------------------------------------------------------------------------------------------------

class Canvas:
    """Palette indices over a square drawing space of unit side placed centred in a width x height picture;
    index 0 is transparent."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.side = min(width, height)
        self.left = (width - self.side) / 2.0
        self.top = (height - self.side) / 2.0
        self.pixels = bytearray(width * height)

    def fill(self, box, inside, colour):
        """Sets every pixel whose centre, in unit coordinates, lies in box (x0, y0, x1, y1) and inside()."""
        x0, y0, x1, y1 = box
        px0 = max(0, int(math.floor(self.left + x0 * self.side)))
        px1 = min(self.width, int(math.ceil(self.left + x1 * self.side)))
        py0 = max(0, int(math.floor(self.top + y0 * self.side)))
        py1 = min(self.height, int(math.ceil(self.top + y1 * self.side)))
        for py in range(py0, py1):
            v = (py + 0.5 - self.top) / self.side
            row = py * self.width
            for px in range(px0, px1):
                u = (px + 0.5 - self.left) / self.side
                if inside(u, v):
                    self.pixels[row + px] = colour


def disc(canvas, cx, cy, r, colour):
    canvas.fill((cx - r, cy - r, cx + r, cy + r), lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r, colour)


def heart(canvas, cx, cy, size, colour):
    def inside(u, v):
        x = (u - cx) / size * 1.25
        y = (cy - v) / size * 1.25 + 0.15
        return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0
    canvas.fill((cx - size, cy - size, cx + size, cy + size), inside, colour)


def polygon(canvas, points, colour):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(u, v):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    canvas.fill((min(xs), min(ys), max(xs), max(ys)), inside, colour)


def star(canvas, cx, cy, outer, inner, tips, angle, colour):
    points = []
    for k in range(tips * 2):
        r = outer if k % 2 == 0 else inner
        a = angle + math.pi * k / tips - math.pi / 2
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    polygon(canvas, points, colour)


def rectangle(canvas, cx, cy, w, h, angle, colour):
    c, s = math.cos(angle), math.sin(angle)
    corners = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    polygon(canvas, [(cx + x * c - y * s, cy + x * s + y * c) for x, y in corners], colour)


def segment(canvas, ax, ay, bx, by, thickness, colour):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    half = thickness / 2

    def inside(u, v):
        t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / length))
        return (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 <= half * half
    canvas.fill((min(ax, bx) - half, min(ay, by) - half, max(ax, bx) + half, max(ay, by) + half), inside, colour)


def snowflake(canvas, cx, cy, r, angle, colour):
    for k in range(3):
        a = angle + math.pi * k / 3
        segment(canvas, cx - r * math.cos(a), cy - r * math.sin(a), cx + r * math.cos(a), cy + r * math.sin(a),
                r * 0.28, colour)
    disc(canvas, cx, cy, r * 0.3, colour)


def twinkle(canvas, cx, cy, r, colour):
    # A four-pointed glint: the inside of an astroid.
    def inside(u, v):
        return abs(u - cx) ** 0.5 + abs(v - cy) ** 0.5 <= r ** 0.5
    canvas.fill((cx - r, cy - r, cx + r, cy + r), inside, colour)


class Sequence:
    """A fixed linear congruential sequence: the drawings never depend on the interpreter's random numbers."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) % (1 << 31)
        return self.state / float(1 << 31)


def wrapped(value):
    """Positions of a particle that leaves one edge of the unit space and comes in at the other."""
    value %= 1.0
    return (value - 1.0, value, value + 1.0)


# Each effect draws frame t of FRAMES; t / FRAMES runs once round every movement, so the loop has no seam.

def draw_confetti(canvas, t):
    seq = Sequence(11)
    for _ in range(22):
        x, y0, spin, colour = seq.next(), seq.next(), seq.next(), 1 + int(seq.next() * 6)
        phase = t / FRAMES
        for y in wrapped(y0 + phase):
            flip = abs(math.cos(2 * math.pi * (phase * 2 + spin)))
            rectangle(canvas, x + 0.03 * math.sin(2 * math.pi * (phase + spin)), y, 0.09 * max(0.25, flip),
                      0.045, 2 * math.pi * (spin + phase), colour)


def draw_hearts(canvas, t):
    seq = Sequence(23)
    for _ in range(7):
        x, y0, size, colour = 0.15 + 0.7 * seq.next(), seq.next(), 0.07 + 0.07 * seq.next(), 1 + int(seq.next() * 3)
        phase = t / FRAMES
        for y in wrapped(y0 - phase):
            heart(canvas, x + 0.04 * math.sin(2 * math.pi * (phase + x)), y, size, colour)


def draw_stars(canvas, t):
    seq = Sequence(37)
    phase = t / FRAMES
    for _ in range(5):
        x, y, size, offset = 0.15 + 0.7 * seq.next(), 0.15 + 0.7 * seq.next(), 0.08 + 0.06 * seq.next(), seq.next()
        colour = 1 + int(seq.next() * 3)
        pulse = 0.75 + 0.25 * math.sin(2 * math.pi * (phase + offset))
        star(canvas, x, y, size * pulse, size * pulse * 0.45, 5, 2 * math.pi * phase / 5, colour)


def draw_snow(canvas, t):
    seq = Sequence(41)
    phase = t / FRAMES
    for _ in range(16):
        x, y0, size, offset = seq.next(), seq.next(), 0.025 + 0.035 * seq.next(), seq.next()
        colour = 1 + int(seq.next() * 2)
        for y in wrapped(y0 + phase):
            snowflake(canvas, x + 0.03 * math.sin(2 * math.pi * (phase + offset)), y, size,
                      2 * math.pi * (offset + phase / 3), colour)


def draw_sparkles(canvas, t):
    seq = Sequence(53)
    phase = t / FRAMES
    for _ in range(12):
        x, y, size, offset = 0.1 + 0.8 * seq.next(), 0.1 + 0.8 * seq.next(), 0.07 + 0.08 * seq.next(), seq.next()
        colour = 1 + int(seq.next() * 3)
        glow = math.sin(math.pi * ((phase + offset) % 1.0))
        if glow > 0.2:
            twinkle(canvas, x, y, size * glow, colour)


# Palettes: index 0 is the transparent ground; the rest are the effect's colours (RGB).
EFFECTS = [
    ("Confetti", draw_confetti,
     [(0, 0, 0), (239, 71, 111), (255, 209, 102), (6, 214, 160), (17, 138, 178), (155, 93, 229), (255, 133, 27)]),
    ("Hearts", draw_hearts, [(0, 0, 0), (230, 30, 80), (255, 105, 150), (200, 0, 40)]),
    ("Stars", draw_stars, [(0, 0, 0), (255, 214, 10), (255, 170, 0), (255, 240, 150)]),
    ("Snow", draw_snow, [(0, 0, 0), (255, 255, 255), (190, 225, 255)]),
    ("Sparkles", draw_sparkles, [(0, 0, 0), (255, 255, 255), (255, 236, 140), (170, 220, 255)]),
]


# ---- encoders ---------------------------------------------------------------------------------------------------

def lzw(indices, min_size):
    """GIF's variable-length LZW, codes packed from the low bit up."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    bits = [0, 0]  # pending value, pending bit count

    def emit(code, size):
        bits[0] |= code << bits[1]
        bits[1] += size
        while bits[1] >= 8:
            out.append(bits[0] & 0xFF)
            bits[0] >>= 8
            bits[1] -= 8

    size = min_size + 1
    last = end
    table = {}
    emit(clear, size)
    current = -1
    for value in indices:
        if current < 0:
            current = value
            continue
        key = (current << 8) | value
        code = table.get(key)
        if code is not None:
            current = code
            continue
        emit(current, size)
        last += 1
        table[key] = last
        if last >= (1 << size):
            size += 1
        if last == 4095:
            emit(clear, size)
            table = {}
            size = min_size + 1
            last = end
        current = value
    emit(current, size)
    emit(clear, size)
    emit(end, min_size + 1)
    if bits[1]:
        out.append(bits[0] & 0xFF)
    return bytes(out)


def gif(frames, width, height, palette):
    depth = 1
    while (1 << depth) < len(palette):
        depth += 1
    colours = list(palette) + [(0, 0, 0)] * ((1 << depth) - len(palette))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | 0x70 | (depth - 1), 0, 0)
    for r, g, b in colours:
        out += bytes((r, g, b))
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    min_size = max(2, depth)
    for pixels in frames:
        # Disposal "restore to background": each frame is drawn on a clear ground; index 0 is transparent.
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, (2 << 2) | 1, DELAY, 0, 0)
        out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        out.append(min_size)
        data = lzw(pixels, min_size)
        for start in range(0, len(data), 255):
            block = data[start:start + 255]
            out.append(len(block))
            out += block
        out.append(0)
    out.append(0x3B)
    return bytes(out)


def png(pixels, width, height, palette):
    """An RGBA PNG of palette indices, index 0 transparent."""
    rgba = [(0, 0, 0, 0)] + [(r, g, b, 255) for r, g, b in palette[1:]]
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for index in pixels[y * width:(y + 1) * width]:
            raw += bytes(rgba[index])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def zipped(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=zipfile.ZIP_STORED) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=STAMP)
            info.compress_type = zipfile.ZIP_STORED
            archive.writestr(info, data)
    return buffer.getvalue()


def json_bytes(value):
    return (json.dumps(value, indent=3, sort_keys=False) + "\n").encode("utf-8")


# ---- packages ---------------------------------------------------------------------------------------------------

def package(name, draw, palette):
    frames = []
    for t in range(FRAMES):
        canvas = Canvas(SIDE, SIDE)
        draw(canvas, t)
        frames.append(canvas.pixels)
    picture = gif(frames, SIDE, SIDE, palette)
    entries = [("effect.json", json_bytes({
        "version": "2", "name": name, "author": "Vezmora", "subcategory": "GIFS",
        "time": "%d.%d.%d" % (STAMP[1], STAMP[2], STAMP[0]), "category": "GIFS", "type": "animation"}))]
    # The previews are PNG under the names the package format gives them, as the program's own packages are;
    # each is the first frame drawn again at the preview's size.
    for preview, (width, height) in (("large", (320, 240)), ("medium", (100, 75)), ("small", (72, 54))):
        canvas = Canvas(width, height)
        draw(canvas, 0)
        entries.append(("images/thumbnail/%s.jpg" % preview, png(canvas.pixels, width, height, palette)))
    entries.append(("images/main/%s.gif" % name.lower(), picture))
    entries.append(("properties.json", json_bytes({
        "animation_type": "gif", "canvas_aspect": 1.0, "position": [0.0, 0.0], "repeat": True, "size": [0.5, 0.5]})))
    return zipped(entries)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    entries = [("effect_pack_info.json", json_bytes({
        "name": "GIFS", "category_type_name": "GIFS", "web_page_url": "", "download_url": "",
        "is_downloadable": False}))]
    for name, draw, palette in EFFECTS:
        entries.append(("%s.vzv" % name, package(name, draw, palette)))
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    partial = out + ".part"
    with open(partial, "wb") as f:
        f.write(zipped(entries))
    os.replace(partial, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
