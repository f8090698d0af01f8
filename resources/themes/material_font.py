"""Reads the Material Icons font that Debian ships (package fonts-material-design-icons-iconfont) and turns its
glyphs into SVG path data on a 24 by 24 grid, the grid the icons were designed on.

Shared by the icon generators of resources/themes, resources/legacy_icons and ui/controls/slider_icons, so that
all the program's icons come from one set and one version of it. The font is read from the installed package,
never copied into the tree; the generators record the package's version next to the files they write.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

PACKAGE = "fonts-material-design-icons-iconfont"
DEFAULT_FONT = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"

try:
    from fontTools.pens.svgPathPen import SVGPathPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("fontTools is missing: install python3-fonttools and run this with Debian's /usr/bin/python3")


def _dpkg(*args):
    try:
        return subprocess.run(["dpkg-query"] + list(args), check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return ""


def font_path():
    """The TrueType (or OpenType) file of the installed package."""
    for line in _dpkg("-L", PACKAGE).splitlines():
        if line.endswith((".ttf", ".otf")) and os.path.isfile(line):
            return line
    if os.path.isfile(DEFAULT_FONT):
        return DEFAULT_FONT
    sys.exit("the Material Icons font is missing: install %s" % PACKAGE)


def package_version():
    return _dpkg("-W", "-f", "${Version}", PACKAGE).strip() or "unknown"


# The copyright and licence of the drawings, the same under every notice that says where a folder's icons come
# from.
LICENCE_TERMS = """Copyright 2014-2020 Material Design Authors, 2019-2022 Jossef Harush

Licensed under the Apache License, Version 2.0 (the "License"); you may not use these files except in
compliance with the License. You may obtain a copy of the License at

    http://www.apache.org/licenses/LICENSE-2.0

Unless required by applicable law or agreed to in writing, software distributed under the License is
distributed on an "AS IS" BASIS, WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied. See
the License for the specific language governing permissions and limitations under the License.

On Debian systems the complete text of the Apache License 2.0 is in /usr/share/common-licenses/Apache-2.0.
"""


def licence_notice(origin):
    """The licence notice of a folder of icons: origin, the paragraph that says where they come from, then the
    terms of the drawings."""
    return origin.rstrip("\n") + "\n\n" + LICENCE_TERMS


def number(value):
    """Short, stable text for a coordinate: three decimals at most, no trailing zeros, no negative zero."""
    text = "%.3f" % value
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Font:
    """The glyphs of the font by their icon names ("search", "play_arrow"), which the font maps to glyphs
    through its ligatures."""

    def __init__(self, path=None):
        self.file = path or font_path()
        self.font = TTFont(self.file)
        self.glyphs = self.font.getGlyphSet()
        self.em = self.font["head"].unitsPerEm
        self.names = self._ligatures()

    def _ligatures(self):
        letters = {glyph: chr(code) for code, glyph in self.font.getBestCmap().items() if code < 128}
        names = {}
        for lookup in self.font["GSUB"].table.LookupList.Lookup:
            if lookup.LookupType != 4:
                continue
            for table in lookup.SubTable:
                for first, ligatures in table.ligatures.items():
                    for ligature in ligatures:
                        components = [first] + list(ligature.Component)
                        if all(c in letters for c in components):
                            names["".join(letters[c] for c in components)] = ligature.LigGlyph
        return names

    def path(self, name, size=24.0, x=0.0, y=0.0, rotate=0, mirror=False):
        """The path data of the icon named so, scaled from the font's em square to a square of the given side
        whose top-left corner lies at (x, y). The font's y axis points up and the SVG one down, so y is flipped.
        rotate turns the drawing clockwise by a multiple of 90 degrees about the square's centre; mirror flips it
        left to right."""
        if name not in self.names:
            sys.exit("the Material Icons font has no icon named '%s'" % name)
        # Font units -> the unit square's upright coordinates (0..1, y down), then turned about its centre.
        a, b, c, d, e, f = 1.0 / self.em, 0.0, 0.0, -1.0 / self.em, 0.0, 1.0
        if mirror:
            a, c, e = -a, -c, 1.0 - e
        for _ in range((rotate // 90) % 4):
            # (u, v) -> (1 - v, u): a quarter turn clockwise on a y-down grid.
            a, b, c, d, e, f = -b, a, -d, c, 1.0 - f, e
        transform = (a * size, b * size, c * size, d * size, e * size + x, f * size + y)
        pen = SVGPathPen(self.glyphs, ntos=number)
        self.glyphs[self.names[name]].draw(TransformPen(pen, transform))
        return pen.getCommands()


def compare_trees(expected, actual, files):
    """The names among files (relative paths) whose contents differ between the two folders, or that exist in
    only one of them."""
    different = []
    for name in sorted(files):
        left, right = os.path.join(expected, name), os.path.join(actual, name)
        if os.path.isfile(left) != os.path.isfile(right):
            different.append(name)
        elif os.path.isfile(left) and not filecmp.cmp(left, right, shallow=False):
            different.append(name)
    return different


def run(write, owned, here, argv):
    """Runs a generator. write(target, here) writes every file into the folder target (reading what it keeps
    from the committed files in here) and returns the relative paths it wrote; owned(folder) lists the files of
    a folder that the generator considers its own, so that a stale committed file shows too. With --check the
    files are written into a temporary folder and compared with the committed ones; the exit code says whether
    they all agree."""
    if "--check" not in argv[1:]:
        write(here, here)
        return 0
    scratch = tempfile.mkdtemp(prefix="vz-icons-")
    try:
        names = set(write(scratch, here)) | set(owned(here))
        different = compare_trees(here, scratch, names)
    finally:
        shutil.rmtree(scratch)
    for name in different:
        print("differs from what the generator writes: %s" % name)
    return 1 if different else 0
