#!/usr/bin/python3
"""Writes the pictures of the phone-app help panel next to this script: the store buttons
(dialogs/pocket_stage/stores, state 0 the App Store, state 1 Google Play) in the multi-state format of
resources/legacy_icons/make_icons.py, the phones drawn behind the steps (dialogs/pocket_stage/phones.png, a plain
PNG written here), their resource list (pocket_stage_images.qrc) and the licence notice of the drawings.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing a picture; --check compares the committed
files with what it writes.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
# The themes' folder holds a generator of the same module name; the legacy icons' one is the format meant here.
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "themes"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "legacy_icons"))

import make_icons  # noqa: E402
import material_font  # noqa: E402

QRC = "pocket_stage_images.qrc"
PHONES = "dialogs/pocket_stage/phones.png"
# The badges lie on the panel's light ground in both themes: dark at rest, the accent's blue under the pointer.
BADGE = ["#2b3036", "#1a79f6", "#576ffe", make_icons.DISABLED]


def badge(glyph, label):
    """A rounded outline with the store's glyph and name, in the one colour the substates replace."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="120" height="36" viewBox="0 0 120 36">'
            '<rect x="1" y="1" width="118" height="34" rx="7" fill="none" stroke="#000000" stroke-width="1.5"/>'
            '<g fill="#000000"><path transform="translate(8 6)" d="%s"/>'
            '<text x="38" y="23" font-family="Roboto" font-size="13">%s</text></g></svg>'
            % (make_icons.font().path(glyph), label))


def icons():
    return {
        "dialogs/pocket_stage/stores": ((120, 36), [badge("phone_iphone", "App Store"),
                                                    badge("shop", "Google Play")],
                                        [(0, BADGE), (1, BADGE)]),
    }


def png(width, height, pixel):
    """An 8-bit RGBA PNG whose pixel (x, y) is pixel(x, y) = (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def phones_picture():
    """Two phone outlines, the second behind the first, at twice the panel's 240 x 306 points."""
    width, height = 480, 612
    # Centre, half size and corner radius of each phone's body, and the outline's half thickness.
    bodies = [((190, 300), (120, 250), 36), ((300, 330), (120, 250), 36)]
    half = 3.0

    def distance(x, y, centre, size, radius):
        qx = abs(x - centre[0]) - size[0] + radius
        qy = abs(y - centre[1]) - size[1] + radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    def pixel(x, y):
        alpha = 0.0
        for index, (centre, size, radius) in enumerate(bodies):
            edge = abs(distance(x + 0.5, y + 0.5, centre, size, radius)) - half
            coverage = min(max(0.5 - edge, 0.0), 1.0)
            alpha = max(alpha, coverage * (0.55 if index else 0.8))
        return (160, 176, 190, int(round(alpha * 255)))

    return png(width, height, pixel)


def write(target, here):
    written = make_icons.write_icons(target, icons(), QRC, "make_pocket_stage_images.py")
    path = os.path.join(target, PHONES)
    with open(path, "wb") as f:
        f.write(phones_picture())
    # The resource list names the picture too.
    qrc = os.path.join(target, QRC)
    with open(qrc) as f:
        lines = f.read().split("\n")
    lines.insert(lines.index("</qresource>"), "    <file>%s</file>" % PHONES)
    with open(qrc, "w") as f:
        f.write("\n".join(lines))
    return written + [PHONES]


def main():
    def owned(folder):
        return make_icons.owned_by(QRC)(folder) + [PHONES]
    return material_font.run(write, owned, HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
