#!/usr/bin/python3
"""Writes the icons of the gallery's tab bar, album pages, album list and album form (gallery/...), their resource
list (panel_images.qrc) and the licence notice of their drawings, next to this script, in the multi-state format of
resources/legacy_icons/make_icons.py.

The tabs have a resting look (state 0) and a selected one (state 1); the album tab has a third, the way back out of
an open album (state 2). The size buttons have a resting look and the look of the size in use (state 1). Run it
with Debian's /usr/bin/python3 (python3-fonttools) after changing an icon; --check compares the committed files with
what it writes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
# The themes' folder holds a generator of the same module name; the legacy icons' one is the format meant here.
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "themes"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "legacy_icons"))

import make_icons  # noqa: E402
import material_font  # noqa: E402

PLAIN = make_icons.PLAIN
# The chosen tab or size: the accent's blue at rest and under the pointer, deeper while pressed.
CHOSEN = ["#1a79f6", "#1a79f6", "#576ffe", make_icons.DISABLED]
QRC = "panel_images.qrc"


def icons():
    def glyphs(*names):
        return [make_icons.glyph(name) for name in names]

    return {
        "gallery/albums_back": ((24, 24), glyphs("photo_library", "arrow_back"),
                                [(0, PLAIN), (0, CHOSEN), (1, CHOSEN)]),
        "gallery/recording": ((24, 24), glyphs("videocam"), [(0, PLAIN), (0, CHOSEN)]),
        "gallery/snapshot": ((24, 24), glyphs("photo_camera"), [(0, PLAIN), (0, CHOSEN)]),
        "gallery/back_button": ((18, 18), [make_icons.glyph("arrow_back", 18, 18)], [(0, PLAIN)]),
        "gallery/add_button": ((18, 18), [make_icons.glyph("add_circle_outline", 18, 18)], [(0, PLAIN)]),
        "gallery/large_icons": ((18, 18), [make_icons.glyph("view_agenda", 18, 18)], [(0, PLAIN), (0, CHOSEN)]),
        "gallery/small_icons": ((18, 18), [make_icons.glyph("view_module", 18, 18)], [(0, PLAIN), (0, CHOSEN)]),
    }


def main():
    def write(target, here):
        return make_icons.write_icons(target, icons(), QRC, "make_panel_icons.py")

    return material_font.run(write, make_icons.owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
