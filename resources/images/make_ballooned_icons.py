#!/usr/bin/python3
"""Writes the compiled-in icons of the microphone balloon lists (ballooned/...) in the program's multi-state icon
format, the pictures of the file preview's buttons (sharing_dialog/*.svg, plain SVG files for its style sheet), and
the licence notice of their drawings in each folder, next to this script.

The balloon lists sit on the dark balloon ground next to the audio mixer, so the microphone and delete icons use the
night theme's icon colours; the add icon sits on the white selection list, so it uses the list's text grey. The
microphone icon has two logical states: 0 muted (the crossed-out microphone), 1 live. The preview's buttons lie
over the picture, so they are white signs on a round dark shade.

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0) through ../themes/material_font.py. The multi-state file format is the one make_dialog_icons.py
describes.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing a drawing; the written files are committed
with it. --check writes them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "themes"))

import material_font  # noqa: E402
from icon_stream import qbytes, qcolor, qstring  # noqa: E402

# Normal, hover, pressed, disabled.
NIGHT_ICON = ("#d5d5d5", "#ffffff", "#ffffff", "#999999")
MUTED_ICON = ("#8a969c", "#d5d5d5", "#ffffff", "#999999")
LIST_GREY = ("#667a83", "#667a83", "#667a83", "#667a83")

SIDE = 18

# Path -> one (Material icon name, colours) per logical state.
ICONS = {
    "ballooned/microphone": [("mic_off", MUTED_ICON), ("mic", NIGHT_ICON)],
    "ballooned/delete": [("close", NIGHT_ICON)],
    "ballooned/add_microphone_item": [("add_circle_outline", LIST_GREY)],
}

# File -> Material icon name, drawn white on a round shade.
BUTTONS = {
    "sharing_dialog/previous.svg": "chevron_left",
    "sharing_dialog/next.svg": "chevron_right",
    "sharing_dialog/play.svg": "play_arrow",
    "sharing_dialog/pause.svg": "pause",
    "sharing_dialog/repeat.svg": "replay",
}

LICENCES = ("ballooned/LICENSE-material-icons.txt", "sharing_dialog/LICENSE-material-icons.txt")

SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" viewBox="0 0 {side} {side}">'
       '<path fill="#000000" d="{path}"/></svg>')

BUTTON_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
              '<circle cx="16" cy="16" r="15" fill="#000000" fill-opacity="{shade}"/>'
              '<path fill="#ffffff" d="{path}"/></svg>\n')


def icon_file(states, font):
    header = struct.pack(">iii", SIDE, SIDE, len(states))
    documents = []
    for index, (glyph, colours) in enumerate(states):
        documents.append(SVG.format(side=SIDE, path=font.path(glyph, SIDE)))
        for colour in colours:
            header += qbytes(struct.pack(">ddi", 0.0, 0.0, index) + struct.pack(">I", 1) + qcolor(colour))
    body = b"".join(qstring(document) for document in documents)
    return struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", len(documents)) + body


def write(target, here):
    font = material_font.Font()
    written = []
    for path, states in ICONS.items():
        destination = os.path.join(target, path)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        with open(destination, "wb") as out:
            out.write(icon_file(states, font))
        written.append(path)
    for path, glyph in BUTTONS.items():
        destination = os.path.join(target, path)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        with open(destination, "w") as out:
            out.write(BUTTON_SVG.format(shade="0.45", path=font.path(glyph, 24, 4, 4)))
        written.append(path)
    for licence in LICENCES:
        folder = licence.split("/")[0]
        mine = sorted(p[len(folder) + 1:] for p in list(ICONS) + list(BUTTONS) if p.startswith(folder + "/"))
        origin = ("The icons in this folder (%s) are drawings of the Material Icons set, read from the font of "
                  "Debian's\nfonts-material-design-icons-iconfont package (version %s) by "
                  "../make_ballooned_icons.py.\n" % (", ".join(mine), material_font.package_version()))
        destination = os.path.join(target, licence)
        with open(destination, "w") as out:
            out.write(material_font.licence_notice(origin))
        written.append(licence)
    return written


def owned(folder):
    return list(ICONS) + list(BUTTONS) + list(LICENCES)


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
