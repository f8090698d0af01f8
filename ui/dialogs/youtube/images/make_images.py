#!/usr/bin/python3
"""Writes the web video dialog's own pictures next to this script, with the licence notice of their drawings:
- dialogs/youtube/fail: the error page's sign, in the program's multi-state icon format (see
  resources/images/make_dialog_icons.py), one colour in every theme and state;
- youtube_dialog/no_image.png: what the thumbnail shows in place of a picture that is missing.

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0) through resources/themes/material_font.py; the PNG is rasterised with rsvg-convert (librsvg2-bin).

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing a drawing; the written files are committed
with it. --check writes them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "themes"))

import material_font  # noqa: E402
from icon_stream import qbytes, qcolor, qstring  # noqa: E402

# A muted red: the sign reads on the white day ground and the dark night one alike, beside the grey lines of the
# page.
FAIL_RED = "#e5534b"
SIDE = 48
FAIL = "dialogs/youtube/fail"
NO_IMAGE = "youtube_dialog/no_image.png"
NO_IMAGE_W, NO_IMAGE_H = 278, 194
LICENCE = "LICENSE-material-icons.txt"

SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" viewBox="0 0 {side} {side}">'
       '<path fill="#000000" d="{path}"/></svg>')


def icon_file(document, colours):
    header = struct.pack(">iii", SIDE, SIDE, 1)
    for colour in colours:
        header += qbytes(struct.pack(">ddi", 0.0, 0.0, 0) + struct.pack(">I", 1) + qcolor(colour))
    return struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", 1) + qstring(document)


def write(target, here):
    font = material_font.Font()
    destination = os.path.join(target, FAIL)
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    with open(destination, "wb") as out:
        out.write(icon_file(SVG.format(side=SIDE, path=font.path("error_outline", SIDE)), [FAIL_RED] * 4))

    mark = font.path("image", 80.0, (NO_IMAGE_W - 80.0) / 2, (NO_IMAGE_H - 80.0) / 2)
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}"><rect width="{w}" height="{h}" '
           'fill="#3a3d42"/><path fill="#8b8f96" d="{d}"/></svg>').format(w=NO_IMAGE_W, h=NO_IMAGE_H, d=mark)
    destination = os.path.join(target, NO_IMAGE)
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(NO_IMAGE_W), "-h", str(NO_IMAGE_H), "-o", destination],
                   input=svg.encode("utf-8"), check=True)

    origin = ("The pictures in this folder (%s, %s) are drawings of the Material Icons set, read from the font of\n"
              "Debian's fonts-material-design-icons-iconfont package (version %s) by make_images.py.\n"
              % (FAIL, NO_IMAGE, material_font.package_version()))
    with open(os.path.join(target, LICENCE), "w") as out:
        out.write(material_font.licence_notice(origin))
    return [FAIL, NO_IMAGE, LICENCE]


def owned(folder):
    return [FAIL, NO_IMAGE, LICENCE]


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
