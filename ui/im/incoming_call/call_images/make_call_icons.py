#!/usr/bin/python3
"""Writes the icons of the incoming-call popup (video_calls/incoming_call/...), their resource list
(call_images.qrc) and the licence notice of their drawings, next to this script, in the multi-state format of
resources/legacy_icons/make_icons.py.

The popup lies on its own blue gradient in both themes, so its icons have fixed colours: the ringing phone and the
logo in white, the accept button a green disc and the reject button a red one, each with a white receiver, lighter
under the pointer and deeper while pressed. The logo is the program's word mark of the themes' icon set, drawn in
white. Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing an icon; --check compares the
committed files with what it writes.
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

QRC = "call_images.qrc"
WHITE = make_icons.WHITE
ACCEPT = ["#2fb36a", "#3fc97c", "#239154", ("#2fb36a", 0.5)]
REJECT = ["#e5484d", "#f0605f", "#c0353a", ("#e5484d", 0.5)]
LOGO = os.path.join(ROOT, "resources", "themes", "icons", "vezmora_logo_with_text_regular.svg")


def button(name, size):
    """A disc in the state's colour (the one six-digit colour of the document) with the glyph in white over it."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 24 24">'
            '<circle cx="12" cy="12" r="12" fill="#000000"/>'
            '<path d="%s" fill="#fff" transform="translate(5.5 5.5) scale(0.54)"/></svg>'
            % (size, size, make_icons.font().path(name)))


def logo():
    """The word mark of the themes' logo at the popup's logo size, its theme colours replaced by white (the tile)
    and the popup's deep blue (the camera on the tile); three-digit colours, which the states leave as they are."""
    with open(LOGO, encoding="utf-8") as f:
        document = f.read()
    document = document[document.index("<svg"):]
    document = document.replace("&accent&", "#fff").replace("&icons-accent&", "#08d").replace("&text&", "#fff")
    return document.replace('width="96" height="24"', 'width="117" height="30"', 1)


def icons():
    return {
        "video_calls/incoming_call/call_icon": ((56, 56), [make_icons.glyph("call", 56, 56)], [(0, WHITE)]),
        "video_calls/incoming_call/accept_call": ((48, 48), [button("call", 48)], [(0, ACCEPT)]),
        "video_calls/incoming_call/reject_call": ((48, 48), [button("call_end", 48)], [(0, REJECT)]),
        "video_calls/incoming_call/vez_mora_logo": ((117, 30), [logo()], [(0, WHITE)]),
    }


def main():
    def write(target, here):
        return make_icons.write_icons(target, icons(), QRC, "make_call_icons.py")

    return material_font.run(write, make_icons.owned_by(QRC), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
