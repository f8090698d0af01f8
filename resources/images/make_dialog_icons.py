#!/usr/bin/python3
"""Writes the compiled-in dialog icons that are not theme icons (dialogs/...) in the program's multi-state icon
format, and the licence notice of their drawings (dialogs/LICENSE-material-icons.txt), next to this script. They are
named by their resource path (":images/dialogs/..."), so they keep one colour in every theme: the colour is chosen to
read on the dialogs' grounds of both built-in themes.

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0) through ../themes/material_font.py.

A multi-state icon file is one Qt data stream (stream version of Qt 5, big-endian, 64-bit doubles): the version 1,
a header (a byte array holding the design size, the number of logical states and four substates per logical
state: normal, hover, pressed, disabled) and the list of SVG documents. Each substate names its document, where
it lies in the icon and the colours that replace the document's six-digit hex colours in text order.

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

# The themes' accent blue, the colour of the program's own mark: it reads on the white day ground and on the dark
# night one (contrast 3 or more on both).
MARK_BLUE = "#4094f7"

# Path -> (Material icon name, colour of every visual state). The icons are signs, not buttons: they do not change
# under the pointer.
ICONS = {
    # The camera extension could not be reached: its settings cog.
    "dialogs/virtual_webcams/cog": ("settings", MARK_BLUE),
}

SIDE = 24
LICENCE = "dialogs/LICENSE-material-icons.txt"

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
    for path, (glyph, colour) in ICONS.items():
        document = SVG.format(side=SIDE, path=font.path(glyph, SIDE))
        destination = os.path.join(target, path)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        with open(destination, "wb") as out:
            out.write(icon_file(document, [colour] * 4))
        written.append(path)
    origin = ("The icons in this folder (%s) are drawings of the Material Icons set, read from the font of Debian's\n"
              "fonts-material-design-icons-iconfont package (version %s) by ../make_dialog_icons.py.\n"
              % (", ".join(sorted(p[len("dialogs/"):] for p in ICONS)), material_font.package_version()))
    destination = os.path.join(target, LICENCE)
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    with open(destination, "w") as out:
        out.write(material_font.licence_notice(origin))
    return written + [LICENCE]


def owned(folder):
    return list(ICONS) + [LICENCE]


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
