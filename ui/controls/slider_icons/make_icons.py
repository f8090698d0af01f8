#!/usr/bin/python3
"""Writes the icons of the sliders and choice controls (different/volume, different/reduce_slider_button,
different/increase_slider_button, dialogs/trans/radio), their resource list (slider_icons.qrc) and the licence
notice of their drawings (LICENSE-material-icons.txt), next to this script, in the format of the built-in
multi-state icons (the writer of resources/legacy_icons is reused for it).

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0) through resources/themes/material_font.py.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing an icon; the written files are committed
with it. --check writes everything into a temporary folder instead and exits non-zero when any committed file
differs from what it writes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The generators run from the source tree, which is to hold no compiled leftovers of them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "legacy_icons"))

import make_icons as legacy  # noqa: E402
from make_icons import glyph, material_font  # noqa: E402

# Per visual state: normal, hover, pressed, disabled.
PLAIN = ["#9a9aa4", "#667a83", "#3d8bff", "#c9d4d8"]
MUTED = ["#ff5a4f", "#c8322a", "#c8322a", "#c9d4d8"]
# The radio buttons take the theme's accent blue under the pointer and once chosen, deeper while pressed.
RADIO_OFF = ["#667a83", "#0e73f6", "#0452c8", "#c9d4d8"]
RADIO_ON = ["#4094f7", "#0e73f6", "#0452c8", "#c9d4d8"]
RADIO_LOCKED = ["#94a2a8", "#94a2a8", "#94a2a8", "#c9d4d8"]


def icons():
    """path: (design size, sources, per logical state (source index, colour list per visual state))"""
    radio_dot = glyph("radio_button_checked", 16, 16)
    return {
        "different/volume": ((24, 24), [glyph("volume_off"), glyph("volume_down"), glyph("volume_up")],
                             [(0, MUTED), (1, PLAIN), (2, PLAIN)]),
        "different/reduce_slider_button": ((16, 16), [glyph("remove", 16, 16)], [(0, PLAIN)]),
        "different/increase_slider_button": ((16, 16), [glyph("add", 16, 16)], [(0, PLAIN)]),
        "dialogs/trans/radio": ((16, 16), [glyph("radio_button_unchecked", 16, 16), radio_dot, radio_dot],
                                [(0, RADIO_OFF), (1, RADIO_ON), (2, RADIO_LOCKED)]),
    }


def main():
    def write(target, here):
        return legacy.write_icons(target, icons(), "slider_icons.qrc", "make_icons.py")

    return material_font.run(write, legacy.owned_by("slider_icons.qrc"), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
