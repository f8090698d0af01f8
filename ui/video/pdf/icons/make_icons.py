#!/usr/bin/python3
"""Writes the buttons' icons of the page panels over a PDF or presentation layer (video/layer/control/prev, next
and play_pause), their resource list (page_panel_icons.qrc) and the licence notice of their drawings, below this
script, in the program's multi-state icon format (the writer of resources/legacy_icons is reused for it).

The icons are named by resource path, so they keep their colours in every theme: white glyphs, drawn by the icon
buttons over the dark rounded ground that the panels' counter label has too, which reads on any picture.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing an icon; the written files are committed
with it. --check writes them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "legacy_icons"))

# The legacy writer puts the themes' folder, with material_font, on the path.
from make_icons import glyph, owned_by, write_icons  # noqa: E402
import material_font  # noqa: E402

# Normal, hover, pressed, disabled: white, a pale blue-grey while pressed, see-through while disabled.
GLYPH = ["#ffffff", "#ffffff", "#c9d4d8", ("#ffffff", 0.4)]

QRC = "page_panel_icons.qrc"


def icons():
    return {
        "video/layer/control/prev": ((24, 24), [glyph("chevron_left")], [(0, GLYPH)]),
        "video/layer/control/next": ((24, 24), [glyph("chevron_right")], [(0, GLYPH)]),
        # State 0 while the slide show is stopped (it offers to play), state 1 while it runs.
        "video/layer/control/play_pause": ((24, 24), [glyph("play_arrow"), glyph("pause")],
                                           [(0, GLYPH), (1, GLYPH)]),
    }


def main():
    def write(target, here):
        return write_icons(target, icons(), QRC, "make_icons.py")

    return material_font.run(write, owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
