#!/usr/bin/python3
"""Writes the pictures of the day/night theme switch next to this script, for the two sizes the program shows it in:

- settings_dialog/general/small/: the General settings page's switch, tracks of 27 x 16 pixels with denser copies
  of 41 x 24 ("_x1.5") and 54 x 32 ("_x2"), and knobs of 18 x 18;
- settings_dialog/general/: the profile menu's switch, tracks of 40 x 20 and knobs of 22 x 22.

Each size has a day track (a pale blue sky with a small cloud, switcher_bg_day*.png), a night track (a deep blue sky
with a few stars, switcher_bg_night*.png), a sun knob (switcher_thumb_sun.svg) and a moon knob
(switcher_thumb_moon.svg). The tracks are pills drawn here with the standard library only (each pixel sampled 4 x 4
times for smooth edges) and written as 8-bit RGBA PNG files; the knobs are small SVG documents.

Run it with /usr/bin/python3 after changing a drawing; the written files are committed with it. --check writes
nothing and exits non-zero when a committed file differs.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4

DAY_SKY = (0x9f, 0xd3, 0xf5)
DAY_CLOUD = (0xff, 0xff, 0xff)
NIGHT_SKY = (0x1c, 0x2a, 0x5a)
NIGHT_STAR = (0xe8, 0xec, 0xff)


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def inside_pill(x, y, width, height):
    radius = height / 2.0
    cx = min(max(x, radius), width - radius)
    return (x - cx) ** 2 + (y - radius) ** 2 <= radius ** 2


def render(width, height, colour_at):
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if not inside_pill(x, y, width, height):
                        continue
                    r, g, b = colour_at(x / width, y / height)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += 1.0
            if acc[3] == 0:
                row += [0, 0, 0, 0]
            else:
                row += [int(round(acc[i] / acc[3])) for i in range(3)]
                row.append(int(round(255.0 * acc[3] / (SAMPLES * SAMPLES))))
        rows.append(row)
    return png(width, height, rows)


def day(u, v):
    """A sky with one small cloud on the right, where the sun knob is not."""
    cloud = [(0.66, 0.56, 0.09), (0.75, 0.48, 0.12), (0.84, 0.56, 0.09)]
    for cx, cy, r in cloud:
        if ((u - cx) / r) ** 2 + ((v - cy) / (r * 1.7)) ** 2 <= 1.0:
            return DAY_CLOUD
    if 0.62 <= u <= 0.88 and 0.56 <= v <= 0.72:
        return DAY_CLOUD
    return DAY_SKY


def night(u, v):
    """A deep sky with a few stars on the left, where the moon knob is not."""
    for cx, cy in [(0.14, 0.32), (0.28, 0.62), (0.40, 0.28), (0.22, 0.46)]:
        if ((u - cx) * 3.0) ** 2 + (v - cy) ** 2 <= 0.006:
            return NIGHT_STAR
    return NIGHT_SKY


SUN = ('<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 24 24">'
       '<circle cx="12" cy="12" r="11" fill="#ffffff"/>'
       '<circle cx="12" cy="12" r="5.5" fill="#f8b81c"/>'
       '<g stroke="#f8b81c" stroke-width="1.6" stroke-linecap="round">'
       '<line x1="12" y1="3.5" x2="12" y2="5"/><line x1="12" y1="19" x2="12" y2="20.5"/>'
       '<line x1="3.5" y1="12" x2="5" y2="12"/><line x1="19" y1="12" x2="20.5" y2="12"/>'
       '<line x1="6" y1="6" x2="7.1" y2="7.1"/><line x1="16.9" y1="16.9" x2="18" y2="18"/>'
       '<line x1="6" y1="18" x2="7.1" y2="16.9"/><line x1="16.9" y1="7.1" x2="18" y2="6"/>'
       '</g></svg>\n')
MOON = ('<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 24 24">'
        '<circle cx="12" cy="12" r="11" fill="#eef1fb"/>'
        '<path d="M14.5 5.5a7 7 0 1 0 4 12.2a6 6 0 1 1-4-12.2z" fill="#8d9bc4"/>'
        '</svg>\n')


def files():
    """(path, bytes) of every picture."""
    sets = [
        ("settings_dialog/general/small/", [("", 27, 16), ("_x1.5", 41, 24), ("_x2", 54, 32)], 18),
        ("settings_dialog/general/", [("", 40, 20)], 22),
    ]
    out = []
    for folder, tracks, knob in sets:
        for suffix, width, height in tracks:
            out.append((folder + "switcher_bg_day%s.png" % suffix, render(width, height, day)))
            out.append((folder + "switcher_bg_night%s.png" % suffix, render(width, height, night)))
        out.append((folder + "switcher_thumb_sun.svg", SUN.format(s=knob).encode()))
        out.append((folder + "switcher_thumb_moon.svg", MOON.format(s=knob).encode()))
    return out


def main():
    check = "--check" in sys.argv[1:]
    differs = []
    for path, data in files():
        target = os.path.join(HERE, path)
        if check:
            try:
                with open(target, "rb") as f:
                    if f.read() != data:
                        differs.append(path)
            except OSError:
                differs.append(path)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
    for path in differs:
        print("differs: " + path)
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main())
