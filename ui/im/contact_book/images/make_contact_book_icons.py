#!/usr/bin/python3
"""Writes the icons of the contact bar and the contact book (im/top_panel/...), their resource list
(contact_book_images.qrc) and the licence notice of their drawings, next to this script, in the multi-state format
of resources/legacy_icons/make_icons.py.

Both are buttons with one look that follows the pointer (normal, hover, pressed, disabled): the bar's menu button
and the book's close button. Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing an icon;
--check compares the committed files with what it writes.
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
QRC = "contact_book_images.qrc"


def icons():
    return {
        "im/top_panel/menu_button": ((24, 24), [make_icons.glyph("menu")], [(0, PLAIN)]),
        "im/top_panel/close_contact_book": ((18, 18), [make_icons.glyph("close", 18, 18)], [(0, PLAIN)]),
    }


def main():
    def write(target, here):
        return make_icons.write_icons(target, icons(), QRC, "make_contact_book_icons.py")

    return material_font.run(write, make_icons.owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
