#!/usr/bin/python3
"""Writes the profile menu's icon files (profile/menu/...), their resource list (profile_images.qrc) and the licence
notice of their drawings, next to this script, in the multi-state format of resources/legacy_icons/make_icons.py.

The menu column is dark in both themes, so the icons are light: white at rest, under the pointer and pressed, and
half see-through when disabled. Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing an icon;
--check compares the committed files with what it writes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
# The themes' folder holds a generator of the same module name; the legacy icons' one is the format meant here.
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "themes"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "legacy_icons"))

import make_icons  # noqa: E402
import material_font  # noqa: E402

LIGHT = ["#ffffff", "#ffffff", "#ffffff", ("#ffffff", 0.5)]
QRC = "profile_images.qrc"


def icons():
    def icon(name):
        return ((22, 22), [make_icons.glyph(name, 22, 22)], [(0, LIGHT)])

    return {
        "profile/menu/not_logined": icon("account_circle"),
        "profile/menu/my_projects": icon("folder"),
        "profile/menu/my_gallery": icon("photo_library"),
        "profile/menu/asset_store": icon("store"),
        "profile/menu/plugins": icon("extension"),
    }


def main():
    def write(target, here):
        return make_icons.write_icons(target, icons(), QRC, "make_profile_icons.py")

    return material_font.run(write, make_icons.owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
