#!/usr/bin/python3
"""Writes the compiled-in icons of the window header that are not theme icons (window/...) in the program's
multi-state icon format, and the licence notice of their drawings (window/LICENSE-material-icons.txt), next to
this script. They are named by their resource path (":images/window/..."). The header is always drawn in the
night theme, so their colours are the night theme's icon colours: normal, lit under the pointer and pressed, and
the disabled grey.

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0) through ../themes/material_font.py. The file format is the one make_dialog_icons.py describes.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing a drawing; the written files are committed
with it. --check writes them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The generators run from the source tree, which is to hold no compiled leftovers of them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "themes"))

import material_font  # noqa: E402
from icon_stream import qbytes, qcolor, qstring  # noqa: E402

# The night theme's icon colours: normal, hover, pressed, disabled.
NIGHT_ICON = ("#d5d5d5", "#ffffff", "#ffffff", "#999999")

# Path -> Material icon name.
ICONS = {
    # Overlay Mode: the window folds into the compact tools.
    "window/collapse": "close_fullscreen",
}

SIDE = 24
LICENCE = "window/LICENSE-material-icons.txt"

SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" viewBox="0 0 {side} {side}">'
       '<path fill="#000000" d="{path}"/></svg>')


def icon_file(document, colours):
    header = struct.pack(">iii", SIDE, SIDE, 1)
    for colour in colours:
        header += qbytes(struct.pack(">ddi", 0.0, 0.0, 0) + struct.pack(">I", 1) + qcolor(colour))
    return struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", 1) + qstring(document)


def write(target, here):
    font = material_font.Font()
    written = []
    for path, glyph in ICONS.items():
        document = SVG.format(side=SIDE, path=font.path(glyph, SIDE))
        destination = os.path.join(target, path)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        with open(destination, "wb") as out:
            out.write(icon_file(document, NIGHT_ICON))
        written.append(path)
    origin = ("The icons in this folder (%s) are drawings of the Material Icons set, read from the font of Debian's\n"
              "fonts-material-design-icons-iconfont package (version %s) by ../make_window_icons.py.\n"
              % (", ".join(sorted(p[len("window/"):] for p in ICONS)), material_font.package_version()))
    destination = os.path.join(target, LICENCE)
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    with open(destination, "w") as out:
        out.write(material_font.licence_notice(origin))
    return written + [LICENCE]


def owned(folder):
    return list(ICONS) + [LICENCE]


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
