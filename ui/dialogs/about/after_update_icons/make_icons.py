#!/usr/bin/python3
"""Writes the icons of the after-update dialog (its five category icons and its close cross) in the program's
multi-state icon format, and their resource list, next to this script. Run it after changing a drawing; the
written files are committed with it.

A multi-state icon file is one Qt data stream (stream version of Qt 5, big-endian, 64-bit doubles): the version 1,
a header (a byte array holding the design size, the number of logical states and four substates per logical
state: normal, hover, pressed, disabled) and the list of SVG documents. Each substate names its document, where
it lies in the icon and the colours that replace the document's six-digit hex colours in text order.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The generators run from the source tree, which is to hold no compiled leftovers of them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "themes"))

from icon_stream import qbytes, qcolor, qstring  # noqa: E402

SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" '
       'preserveAspectRatio="none">{body}</svg>')

# One colour per category, the same in every visual state: the icons are signs, not buttons.
ICONS = {
    # A bug: a round body with legs.
    "after_update/bugs": ((16, 16), '<g fill="#000000"><ellipse cx="8" cy="9.5" rx="4" ry="5"/>'
                          '<circle cx="8" cy="3.5" r="2.2"/><path d="M1 6h3v1.2H1zM12 6h3v1.2h-3zM1 10h3v1.2H1z'
                          'M12 10h3v1.2h-3zM1.5 14l2.5-2 .8.9-2.5 2zM14.5 14l-2.5-2-.8.9 2.5 2z"/></g>',
                          "#e05a5a"),
    # A gauge with its needle up.
    "after_update/performance": ((16, 16), '<path fill="#000000" d="M8 2a7 7 0 0 0-7 7c0 1.9.8 3.7 2 5h10a7 7 0 0 '
                                 '0 2-5 7 7 0 0 0-7-7zm0 2a5 5 0 0 1 5 5c0 1.1-.4 2.2-1 3H4a5 5 0 0 1-1-3 5 5 0 0 1 '
                                 '5-5zm2.8 1.8L7.1 8.4a1.5 1.5 0 1 0 1.5 1.5z"/>', "#f0a020"),
    # An arrow going up.
    "after_update/improvements": ((16, 16), '<path fill="#000000" d="M8 1l6 6.5h-4V15H6V7.5H2z"/>', "#3cb371"),
    # A star.
    "after_update/features": ((16, 16), '<path fill="#000000" d="M8 .8l2.2 4.6 5 .7-3.6 3.5.9 5L8 12.2 3.5 14.6'
                              'l.9-5L.8 6.1l5-.7z"/>', "#1facdf"),
    # A magic wand with a spark.
    "after_update/effects": ((16, 16), '<path fill="#000000" d="M2 12.6l8.6-8.6 1.4 1.4L3.4 14zM11 1l.7 1.8 1.8.7'
                             '-1.8.7L11 6l-.7-1.8-1.8-.7 1.8-.7zM14 7l.5 1 1 .5-1 .5-.5 1-.5-1-1-.5 1-.5z"/>',
                             "#9b59b6"),
}

# The close cross follows the pointer: grey at rest, the accent's blue under it, deeper while pressed.
CLOSE = ((14, 14), '<path fill="#000000" d="M2.4 1 7 5.6 11.6 1 13 2.4 8.4 7 13 11.6 11.6 13 7 8.4 2.4 13 1 11.6'
         ' 5.6 7 1 2.4z"/>', ["#787e83", "#1a79f6", "#576ffe", "#b4b8bb"])


def icon_file(size, body, colours):
    document = SVG.format(w=size[0], h=size[1], body=body)
    header = struct.pack(">iii", size[0], size[1], 1)
    for colour in colours:
        header += qbytes(struct.pack(">ddi", 0.0, 0.0, 0) + struct.pack(">I", 1) + qcolor(colour))
    return struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", 1) + qstring(document)


def main():
    files = {path: icon_file(size, body, [colour] * 4) for path, (size, body, colour) in ICONS.items()}
    files["close"] = icon_file(*CLOSE)
    for path, data in files.items():
        target = os.path.join(HERE, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
    with open(os.path.join(HERE, "after_update_icons.qrc"), "w") as f:
        f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/images/dialogs">\n')
        for path in sorted(files):
            f.write("    <file>%s</file>\n" % path)
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
