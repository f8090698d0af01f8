#!/usr/bin/python3
"""Writes the icons of the contact menu and of the call-link panel (im/top_panel/..., im/video_call/...), their
resource list (contact_list_images.qrc) and the licence notice of their drawings, next to this script, in the
multi-state format of resources/legacy_icons/make_icons.py.

The menu's entries show their icon in the messaging blue on white; the menu's close button sits on the blue header
and the link panel's on its green ground, both white. Run it with Debian's /usr/bin/python3 (python3-fonttools)
after changing an icon; --check compares the committed files with what it writes.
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

ENTRY = ["#009dd8", "#009dd8", "#0086b8", make_icons.DISABLED]
ON_COLOUR = ["#ffffff", "#e6f6fc", "#cdeefa", ("#ffffff", 0.75)]
QRC = "contact_list_images.qrc"


def icons():
    return {
        "im/top_panel/contacts": ((24, 24), [make_icons.glyph("contacts")], [(0, ENTRY)]),
        "im/top_panel/add_new_chat": ((24, 24), [make_icons.glyph("add_comment")], [(0, ENTRY)]),
        "im/top_panel/close_button": ((18, 18), [make_icons.glyph("close", 18, 18)], [(0, ON_COLOUR)]),
        "im/video_call/close_link_presenter": ((16, 16), [make_icons.glyph("close", 16, 16)], [(0, ON_COLOUR)]),
    }


def main():
    def write(target, here):
        return make_icons.write_icons(target, icons(), QRC, "make_contact_list_icons.py")

    return material_font.run(write, make_icons.owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
