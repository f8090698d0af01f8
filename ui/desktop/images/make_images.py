#!/usr/bin/python3
"""Writes the pictures of the capture-area selection's button box next to this script: the box's ground
(desktop_capture/desktop_back.png) and the OK and Cancel buttons in their normal, hover and pressed looks
(desktop_capture/desktop_{ok,cancel}[_hover|_pressed].png), with the licence notice of their drawings.

The check and cross are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont
package (Apache 2.0) through resources/themes/material_font.py, drawn into SVG and rasterised with rsvg-convert
(librsvg2-bin). The box lies over a dimmed desktop picture of any colours, so the pictures do not follow the theme.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing a drawing; the written files are committed
with it. --check writes them into a temporary folder instead and exits non-zero when a committed one differs.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "themes"))

import material_font  # noqa: E402

BUTTON = 36
BOX_W, BOX_H = 93, 46
# The ground of each look, the mark in white: OK in the themes' accent blue, Cancel in a neutral grey.
LOOKS = {
    "ok": ("check", {"": "#4094f7", "_hover": "#5aa5fa", "_pressed": "#2f7cd8"}),
    "cancel": ("close", {"": "#5b5f66", "_hover": "#6c7078", "_pressed": "#464a50"}),
}
LICENCE = "LICENSE-material-icons.txt"


def render(svg, destination, width, height):
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", destination],
                   input=svg.encode("utf-8"), check=True)


def write(target, here):
    font = material_font.Font()
    written = []
    back = ('<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}">'
            '<rect x="0.5" y="0.5" width="{rw}" height="{rh}" rx="8" ry="8" fill="#1e2126" fill-opacity="0.85" '
            'stroke="#ffffff" stroke-opacity="0.25"/></svg>').format(w=BOX_W, h=BOX_H, rw=BOX_W - 1, rh=BOX_H - 1)
    name = "desktop_capture/desktop_back.png"
    render(back, os.path.join(target, name), BOX_W, BOX_H)
    written.append(name)
    for key, (glyph, grounds) in LOOKS.items():
        mark = font.path(glyph, 22.0, (BUTTON - 22.0) / 2, (BUTTON - 22.0) / 2)
        for suffix, ground in grounds.items():
            svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}">'
                   '<circle cx="{c}" cy="{c}" r="{r}" fill="{g}"/><path fill="#ffffff" d="{d}"/></svg>').format(
                       s=BUTTON, c=BUTTON / 2, r=BUTTON / 2 - 1, g=ground, d=mark)
            name = "desktop_capture/desktop_%s%s.png" % (key, suffix)
            render(svg, os.path.join(target, name), BUTTON, BUTTON)
            written.append(name)
    origin = ("The check and cross of the pictures in desktop_capture/ are drawings of the Material Icons set, read\n"
              "from the font of Debian's fonts-material-design-icons-iconfont package (version %s) by\n"
              "make_images.py.\n" % material_font.package_version())
    with open(os.path.join(target, LICENCE), "w") as out:
        out.write(material_font.licence_notice(origin))
    return written + [LICENCE]


def owned(folder):
    names = ["desktop_capture/desktop_back.png", LICENCE]
    for key, (_, grounds) in LOOKS.items():
        names += ["desktop_capture/desktop_%s%s.png" % (key, suffix) for suffix in grounds]
    return names


if __name__ == "__main__":
    sys.exit(material_font.run(write, owned, HERE, sys.argv))
