#!/usr/bin/python3
"""Writes the drawing tool bar's icons next to this script, in the program's multi-state icon format (see
resources/images/make_dialog_icons.py), from the SVG drawings beside it: 16 by 16, two logical states (a tool not
chosen and chosen) that look alike, each drawn in the drawing's own colours and in grey while disabled.

Run it with Debian's /usr/bin/python3 after changing a drawing; the written files are committed with it. --check
writes nothing and exits non-zero when a committed file differs from what it would write.
"""

import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "..", "resources", "themes"))

from icon_stream import qbytes, qcolor, qstring  # noqa: E402

SIDE = 16
STATES = 2
DISABLED = "#7A7E81"
NAMES = ["drag_handle", "arrow", "pen", "text", "stamp", "marker", "eraser", "clear", "undo", "redo", "more",
         "close"]


def icon_file(document):
    colours = re.findall(r"#[0-9a-fA-F]{6}", document)
    header = struct.pack(">iii", SIDE, SIDE, STATES)
    for _ in range(STATES):
        for visual in range(4):
            # An empty list keeps the drawing's colours; the disabled look greys every one of them.
            used = [DISABLED] * len(colours) if visual == 3 else []
            substate = struct.pack(">ddi", 0.0, 0.0, 0) + struct.pack(">I", len(used))
            for colour in used:
                substate += qcolor(colour)
            header += qbytes(substate)
    return struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", 1) + qstring(document)


def main(check):
    differs = False
    for name in NAMES:
        with open(os.path.join(HERE, name + ".svg"), encoding="utf-8") as source:
            data = icon_file(source.read().strip())
        target = os.path.join(HERE, name)
        if check:
            try:
                with open(target, "rb") as committed:
                    differs |= committed.read() != data
            except FileNotFoundError:
                differs = True
        else:
            with open(target, "wb") as out:
                out.write(data)
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main("--check" in sys.argv[1:]))
