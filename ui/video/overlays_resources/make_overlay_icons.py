#!/usr/bin/python3
"""Writes the icons of the live picture's overlays in the program's multi-state icon format, and the licence
notice of their drawings (LICENSE-material-icons.txt), next to this script: the add-source mark of an empty layer,
the entries of the drop menu and of the live picture's small menu.

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0) through resources/themes/material_font.py; the file format is the one resources/images/
make_dialog_icons.py describes. The icons are named by resource path, so they keep their colours in every theme:
the menu entries in a grey that reads on the menu's body of either theme, the add-source mark on the picture,
which is dark wherever a layer is still empty.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing a drawing; the written files are committed
with it. --check writes them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "themes"))

import material_font  # noqa: E402
from icon_stream import qbytes, qcolor, qstring  # noqa: E402

# The menu's body is light in the day theme and dark in the night one: a mid grey reads on both (3 to 1 or more).
MENU_ICON = "#7d8590"
MARK_GREY = "#8c929c"
MARK_BLUE = "#4094f7"

# File -> (side in points, [(Material icon name, [colour of normal, hover, pressed, disabled])] per logical state).
ICONS = {
    # The add-source mark: grey, blue while the pointer is over its layer.
    "addsource_icon": (48, [("add_circle_outline", [MARK_GREY, MARK_BLUE, MARK_BLUE, MARK_GREY])]),
    "drop_menu_select": (24, [("layers", [MENU_ICON] * 4)]),
    "drop_menu_add": (24, [("library_add", [MENU_ICON] * 4)]),
    "drop_menu_effect": (24, [("auto_awesome", [MENU_ICON] * 4)]),
    "add_pip_layer": (24, [("picture_in_picture", [MENU_ICON] * 4)]),
    # State 0 offers to unmute (the sound comes back), state 1 to mute.
    "gray_mute_action_icon": (24, [("volume_up", [MENU_ICON] * 4), ("volume_off", [MENU_ICON] * 4)]),
}

LICENCE = "LICENSE-material-icons.txt"

SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" viewBox="0 0 {side} {side}">'
       '<path fill="#000000" d="{path}"/></svg>')


def icon_file(side, documents, states):
    header = struct.pack(">iii", side, side, len(states))
    for document_index, colours in states:
        for colour in colours:
            header += qbytes(struct.pack(">ddi", 0.0, 0.0, document_index) + struct.pack(">I", 1) + qcolor(colour))
    body = struct.pack(">I", len(documents))
    for document in documents:
        body += qstring(document)
    return struct.pack(">i", 1) + qbytes(header) + body


def write(target, here):
    font = material_font.Font()
    for name, (side, states) in ICONS.items():
        documents = [SVG.format(side=side, path=font.path(glyph, side)) for glyph, _ in states]
        os.makedirs(target, exist_ok=True)
        with open(os.path.join(target, name), "wb") as out:
            out.write(icon_file(side, documents, [(i, colours) for i, (_, colours) in enumerate(states)]))
    origin = ("The icons in this folder (%s) are drawings of the Material Icons set, read from the font of Debian's\n"
              "fonts-material-design-icons-iconfont package (version %s) by make_overlay_icons.py.\n"
              % (", ".join(sorted(ICONS)), material_font.package_version()))
    with open(os.path.join(target, LICENCE), "w") as out:
        out.write(material_font.licence_notice(origin))
    return list(ICONS) + [LICENCE]


def owned(folder):
    return list(ICONS) + [LICENCE]


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
