#!/usr/bin/env python3
"""Writes the drag grip and favourite star icons (different/drag_starter_icon, different/favorites) and their
resource list (drag_and_drop_icons.qrc), next to this script, in the format of the built-in multi-state icons (the
writer of resources/legacy_icons is reused for it).

Run it after changing an icon; the written files are committed with it.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "legacy_icons"))

from make_icons import icon_file, write_icons  # noqa: E402

# Colours per visual state: normal, hover, pressed, disabled.
GRIP = ["#9a9aa4", "#9a9aa4", "#9a9aa4", "#4c4c55"]
STAR_OFF = ["#9a9aa4", "#ffffff", "#f5b731", "#4c4c55"]
STAR_ON = ["#f5b731", "#ffc94d", "#d99a12", "#4c4c55"]


def grip():
    dots = "".join('<circle cx="%g" cy="%g" r="1" fill="#000000"/>' % (2 + 4 * i, 1.5 + 3 * j)
                   for i in range(4) for j in range(2))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="6" viewBox="0 0 16 6">%s</svg>' % dots)


STAR_PATH = "M5.5 0.8 L6.9 3.9 L10.2 4.2 L7.7 6.4 L8.4 9.7 L5.5 8 L2.6 9.7 L3.3 6.4 L0.8 4.2 L4.1 3.9 Z"


def star(filled):
    fill = '#000000' if filled else 'none'
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="11" height="11" viewBox="0 0 11 11">'
            '<path d="%s" fill="%s" stroke="#000000" stroke-width="1" stroke-linejoin="round"/></svg>'
            % (STAR_PATH, fill))


ICONS = {
    "different/drag_starter_icon": ((16, 6), [grip()], [(0, GRIP)]),
    # State 0: not a favourite (an outline); state 1: a favourite (filled).
    "different/favorites": ((11, 11), [star(False), star(True)], [(0, STAR_OFF), (1, STAR_ON)]),
}


def main():
    write_icons(HERE, ICONS, "drag_and_drop_icons.qrc")


if __name__ == "__main__":
    main()
