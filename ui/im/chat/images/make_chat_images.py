#!/usr/bin/python3
"""Writes the pictures of the conversation pane next to this script: the send button's icon
(video_calls/send_message/send), the empty contact list's icon (im/chat/baseline-person-add), both in the
multi-state format of resources/legacy_icons/make_icons.py, the tile under the conversation's rows
(im/chat/chat_background.png), their resource list (chat_images.qrc) and the licence notice of the drawings.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing a picture; --check compares the committed
files with what it writes.
"""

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

QRC = "chat_images.qrc"
BACKGROUND = "im/chat/chat_background.png"
# The send button in the accent's light blue, deeper under the pointer and while pressed.
SEND = ["#17c0ff", "#0fa8e0", "#0a8fc2", make_icons.DISABLED]
# The empty list's person: the blue-grey of the conversation's scroll bar.
PERSON = ["#8fa7b0", "#8fa7b0", "#8fa7b0", make_icons.DISABLED]


def icons():
    return {
        "video_calls/send_message/send": ((24, 24), [make_icons.glyph("send")], [(0, SEND)]),
        "im/chat/baseline-person-add": ((96, 96), [make_icons.glyph("person_add", 96, 96)], [(0, PERSON)]),
    }


def png(width, height, pixel):
    """An RGB PNG of pixel(x, y) -> (r, g, b), rows unfiltered."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def background_pixel(x, y):
    """A pale blue-grey ground with a sparse grid of slightly darker dots, two of them per 32-pixel tile."""
    ground = (0xee, 0xf3, 0xf5)
    dot = (0xdf, 0xe8, 0xec)
    for cx, cy in ((8, 8), (24, 24)):
        if (x - cx) ** 2 + (y - cy) ** 2 <= 2:
            return dot
    return ground


def main():
    def write(target, here):
        written = make_icons.write_icons(target, icons(), QRC, "make_chat_images.py")
        path = os.path.join(target, BACKGROUND)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png(32, 32, background_pixel))
        # The resource list names the tile too.
        entries = sorted(list(icons()) + [BACKGROUND])
        lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/images">']
        lines += ["    <file>%s</file>" % entry for entry in entries]
        lines += ['</qresource>', '</RCC>', '']
        with open(os.path.join(target, QRC), "w") as f:
            f.write("\n".join(lines))
        return written + [BACKGROUND]

    def owned(folder):
        return make_icons.owned_by(QRC)(folder) + [BACKGROUND]

    return material_font.run(write, owned, HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
