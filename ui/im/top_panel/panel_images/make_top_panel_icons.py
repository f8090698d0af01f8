#!/usr/bin/python3
"""Writes the icons of the chat's top panel (im/top_panel/call_button, video_calls/top_panel/contact_menu), their
resource list (top_panel_images.qrc) and the licence notice of their drawings, next to this script, in the
multi-state format of resources/legacy_icons/make_icons.py.

The call button has a resting look (state 0, a handset: start a call) and the look of a call under way (state 1, a
red handset laid down: end it). The menu button has one look. Run it with Debian's /usr/bin/python3
(python3-fonttools) after changing an icon; --check compares the committed files with what it writes.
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

# The panel is white in both themes: the call is offered in the messaging blue, ended in red.
CALL = ["#17a8e6", "#1a79f6", "#576ffe", make_icons.DISABLED]
HANG_UP = ["#e63e38", "#d32f2f", "#b71c1c", make_icons.DISABLED]
MENU = ["#787e83", "#1a79f6", "#576ffe", make_icons.DISABLED]
QRC = "top_panel_images.qrc"


def icons():
    return {
        "im/top_panel/call_button": ((24, 24), [make_icons.glyph("call"), make_icons.glyph("call_end")],
                                     [(0, CALL), (1, HANG_UP)]),
        "video_calls/top_panel/contact_menu": ((24, 24), [make_icons.glyph("more_vert")], [(0, MENU)]),
    }


def main():
    def write(target, here):
        return make_icons.write_icons(target, icons(), QRC, "make_top_panel_icons.py")

    return material_font.run(write, make_icons.owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
