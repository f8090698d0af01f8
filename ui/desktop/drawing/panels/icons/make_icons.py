#!/usr/bin/env python3
"""Writes the drawing panels' built-in icon (desktop/drawing/tools/plus, the stamp panel's add tile) and its
resource list (panels_icons.qrc), next to this script, in the format of the built-in multi-state icons (the writer
of resources/legacy_icons is reused for it).

Run it after changing the icon; the written files are committed with it.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "resources", "legacy_icons"))

from make_icons import icon_file  # noqa: E402

# Slate on the tile's pale ground in every visual state: the tile's frame shows the hover.
PLUS = ["#4f6470", "#4f6470", "#4f6470", "#4f6470"]

PLUS_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="18" height="18" viewBox="0 0 18 18">'
            '<path d="M9 3 V15 M3 9 H15" stroke="#000000" stroke-width="2" fill="none" stroke-linecap="round"/>'
            '</svg>')

ICONS = {
    "desktop/drawing/tools/plus": ((18, 18), [PLUS_SVG], [(0, PLUS)]),
}


def main():
    for path, (size, sources, states) in ICONS.items():
        target = os.path.join(HERE, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(icon_file(size, sources, states))
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/images">']
    lines += ["    <file>%s</file>" % path for path in sorted(ICONS)]
    lines += ['</qresource>', '</RCC>', '']
    with open(os.path.join(HERE, "panels_icons.qrc"), "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
