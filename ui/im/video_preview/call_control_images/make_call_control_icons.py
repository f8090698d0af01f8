#!/usr/bin/python3
"""Writes the icons of the call control bar (im/video_preview/...), their resource list (call_control_images.qrc)
and the licence notice of their drawings, next to this script, in the multi-state format of
resources/legacy_icons/make_icons.py.

The bar lies over the call's video, dark or bright, in both themes, so its icons have fixed colours: the full-screen
and mute buttons a white glyph on a see-through dark disc (the accent's light blue under the pointer, deeper while
pressed), the hang-up button a red disc with a white receiver. The full-screen button's second state is the way
back out of full screen, the mute button's the muted speaker. Run it with Debian's /usr/bin/python3
(python3-fonttools) after changing an icon; --check compares the committed files with what it writes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
ROOT = os.path.join(HERE, "..", "..", "..", "..")
# The themes' folder holds a generator of the same module name; the legacy icons' one is the format meant here.
sys.path.insert(0, os.path.join(ROOT, "resources", "themes"))
sys.path.insert(0, os.path.join(ROOT, "resources", "legacy_icons"))

import make_icons  # noqa: E402
import material_font  # noqa: E402

QRC = "call_control_images.qrc"
GLYPH = ["#ffffff", "#7fd8ff", "#17c0ff", ("#ffffff", 0.5)]
MUTED = ["#ff6b66", "#ff8a85", "#e5484d", ("#ff6b66", 0.5)]
HANGUP = ["#e5484d", "#f0605f", "#c0353a", ("#e5484d", 0.5)]


def on_disc(name, size):
    """The glyph in the state's colour (the one six-digit colour of the document) on a fixed see-through dark
    disc (a three-digit colour, which the states leave as it is)."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 24 24">'
            '<circle cx="12" cy="12" r="12" fill="#000" fill-opacity="0.45"/>'
            '<path d="%s" fill="#000000" transform="translate(4.8 4.8) scale(0.6)"/></svg>'
            % (size, size, make_icons.font().path(name)))


def hangup(size):
    """A disc in the state's colour with the receiver in white over it."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 24 24">'
            '<circle cx="12" cy="12" r="12" fill="#000000"/>'
            '<path d="%s" fill="#fff" transform="translate(5.5 5.5) scale(0.54)"/></svg>'
            % (size, size, make_icons.font().path("call_end")))


def icons():
    return {
        "im/video_preview/fullscreen": ((32, 32), [on_disc("fullscreen", 32), on_disc("fullscreen_exit", 32)],
                                        [(0, GLYPH), (1, GLYPH)]),
        "im/video_preview/mute_bt": ((32, 32), [on_disc("volume_up", 32), on_disc("volume_off", 32)],
                                     [(0, GLYPH), (1, MUTED)]),
        "im/video_preview/hangup": ((56, 56), [hangup(56)], [(0, HANGUP)]),
    }


def main():
    def write(target, here):
        return make_icons.write_icons(target, icons(), QRC, "make_call_control_icons.py")

    return material_font.run(write, make_icons.owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
