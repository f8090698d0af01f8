#!/usr/bin/env python3
"""Writes the page scroll area's arrow icons (video/move_left, video/move_right) and their resource list
(page_scroll_icons.qrc), next to this script, in the format of the built-in multi-state icons (the writer of
resources/legacy_icons is reused for it).

Run it after changing an icon; the written files are committed with it.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "legacy_icons"))

from make_icons import icon_file, write_icons  # noqa: E402

# White on the button's grey circle; dimmer while disabled.
ARROW = ["#ffffff", "#ffffff", "#e6eef1", "#c9d4d8"]


def chevron(path):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">'
            '<path d="%s" stroke="#000000" stroke-width="2" fill="none" stroke-linecap="round" '
            'stroke-linejoin="round"/></svg>' % path)


ICONS = {
    "video/move_left": ((12, 12), [chevron("M8 1.5 L3.5 6 L8 10.5")], [(0, ARROW)]),
    "video/move_right": ((12, 12), [chevron("M4 1.5 L8.5 6 L4 10.5")], [(0, ARROW)]),
}


def main():
    write_icons(HERE, ICONS, "page_scroll_icons.qrc")


if __name__ == "__main__":
    main()
