#!/usr/bin/python3
"""Writes the call-record icons of the chat (im/chat/call_icon, im/chat/arrow) and their resource list
(chat_images.qrc) next to this script, in the multi-state format of resources/legacy_icons/make_icons.py. The
drawings are plain shapes made here: a disc with a handset, and a small arrow out of or into a corner.

call_icon: state 0 green (an outgoing call), state 1 blue (an incoming one). arrow: state 0 up and right in
green, 1 up and right in red, 2 down and left in green, 3 down and left in red. Run it with Debian's
/usr/bin/python3 after changing an icon; the written files are committed with it.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "themes"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "legacy_icons"))

import make_icons  # noqa: E402

GREEN = ["#45c656"] * 4
BLUE = ["#17c0ff"] * 4
RED = ["#f64c49"] * 4

CALL = ('<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50" viewBox="0 0 50 50">'
        '<circle cx="25" cy="25" r="24" fill="#000000"/>'
        '<path d="M17 15 C 13 24, 22 35, 35 34" fill="none" stroke="white" stroke-width="5" '
        'stroke-linecap="round"/>'
        '<circle cx="17.5" cy="15.5" r="4.5" fill="white"/><circle cx="34.5" cy="33.5" r="4.5" fill="white"/>'
        '</svg>')
UP_RIGHT = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
            '<path d="M3 13 L12 4 M6 4 H12 V10" fill="none" stroke="#000000" stroke-width="2" '
            'stroke-linecap="round" stroke-linejoin="round"/></svg>')
DOWN_LEFT = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
             '<path d="M13 3 L4 12 M4 6 V12 H10" fill="none" stroke="#000000" stroke-width="2" '
             'stroke-linecap="round" stroke-linejoin="round"/></svg>')

ICONS = {
    "im/chat/call_icon": ((50, 50), [CALL], [(0, GREEN), (0, BLUE)]),
    "im/chat/arrow": ((16, 16), [UP_RIGHT, DOWN_LEFT], [(0, GREEN), (0, RED), (1, GREEN), (1, RED)]),
}


def main():
    for path, (size, sources, states) in ICONS.items():
        target = os.path.join(HERE, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(make_icons.icon_file(size, sources, states))
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/images">']
    lines += ["    <file>%s</file>" % path for path in sorted(ICONS)]
    lines += ['</qresource>', '</RCC>', '']
    with open(os.path.join(HERE, "chat_images.qrc"), "w") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
