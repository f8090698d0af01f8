#!/usr/bin/python3
"""Writes the connect page browser's own picture next to this script, with the licence notice of its drawing:
- connect_tab/error_icon.png: the sign shown in place of a connect page that did not load, drawn at twice the
  browser's design size (68 x 64 pixels) so that it stays sharp on a screen at 200 %.

The drawing is the Material Icons "error_outline", read from the font of Debian's fonts-material-design-icons-iconfont
package (Apache 2.0) through resources/themes/material_font.py, rasterised with rsvg-convert (librsvg2-bin).

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing the drawing; the written files are committed
with it. --check writes them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "themes"))

import material_font  # noqa: E402

# The muted red of the other error signs: it reads on the white day ground and the dark night one alike.
ERROR_RED = "#e5534b"
WIDTH, HEIGHT = 68, 64
ERROR_ICON = "connect_tab/error_icon.png"
LICENCE = "LICENSE-material-icons.txt"


def write(target, here):
    font = material_font.Font()
    side = float(HEIGHT)
    mark = font.path("error_outline", side, (WIDTH - side) / 2, 0.0)
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}">'
           '<path fill="{c}" d="{d}"/></svg>').format(w=WIDTH, h=HEIGHT, c=ERROR_RED, d=mark)
    destination = os.path.join(target, ERROR_ICON)
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(WIDTH), "-h", str(HEIGHT), "-o", destination],
                   input=svg.encode("utf-8"), check=True)

    origin = ("The picture in this folder (%s) is a drawing of the Material Icons set, read from the font of\n"
              "Debian's fonts-material-design-icons-iconfont package (version %s) by make_images.py.\n"
              % (ERROR_ICON, material_font.package_version()))
    with open(os.path.join(target, LICENCE), "w") as out:
        out.write(material_font.licence_notice(origin))
    return [ERROR_ICON, LICENCE]


def owned(folder):
    return [ERROR_ICON, LICENCE]


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
