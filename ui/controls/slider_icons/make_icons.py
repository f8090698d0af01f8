#!/usr/bin/env python3
"""Writes the icons of the sliders and choice controls (different/volume, different/reduce_slider_button,
different/increase_slider_button, dialogs/trans/radio) and their resource list (slider_icons.qrc), next to this
script, in the format of the built-in multi-state icons (the writer of resources/legacy_icons is reused for it).

Run it after changing an icon; the written files are committed with it.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "resources", "legacy_icons"))

from make_icons import write_icons  # noqa: E402

# Per visual state: normal, hover, pressed, disabled.
PLAIN = ["#9a9aa4", "#667a83", "#3d8bff", "#c9d4d8"]
MUTED = ["#ff5a4f", "#c8322a", "#c8322a", "#c9d4d8"]
RADIO_OFF = ["#667a83", "#17c0ff", "#17c0ff", "#c9d4d8"]
RADIO_ON = ["#17c0ff", "#17c0ff", "#0f9fd6", "#c9d4d8"]
RADIO_LOCKED = ["#94a2a8", "#94a2a8", "#94a2a8", "#c9d4d8"]


def svg(size, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            % (size, size, size, size) + body + '</svg>')


SPEAKER = '<path d="M3 9 H7 L12 4 V20 L7 15 H3 Z" fill="#000000"/>'
WAVE = '<path d="M15 8 Q18 12 15 16" stroke="#111111" stroke-width="2" fill="none" stroke-linecap="round"/>'
WAVES = ('<path d="M15 8 Q18 12 15 16 M17 5 Q22 12 17 19" stroke="#111111" stroke-width="2" fill="none" '
         'stroke-linecap="round"/>')
CROSS = '<path d="M15 9 L21 15 M21 9 L15 15" stroke="#111111" stroke-width="2" stroke-linecap="round"/>'
VOLUME_MUTED = svg(24, SPEAKER + CROSS)
VOLUME_AUDIBLE = svg(24, SPEAKER + WAVE)
VOLUME_FULL = svg(24, SPEAKER + WAVES)

MINUS = svg(16, '<path d="M3 8 H13" stroke="#000000" stroke-width="2" stroke-linecap="round"/>')
PLUS = svg(16, '<path d="M3 8 H13 M8 3 V13" stroke="#000000" stroke-width="2" stroke-linecap="round"/>')

RING = '<circle cx="8" cy="8" r="6.5" stroke="#000000" stroke-width="1.5" fill="none"/>'
RADIO_EMPTY = svg(16, RING)
RADIO_DOT = svg(16, RING + '<circle cx="8" cy="8" r="3.5" fill="#000000"/>')

# path: (design size, sources, per logical state (source index, colour list per visual state))
ICONS = {
    "different/volume": ((24, 24), [VOLUME_MUTED, VOLUME_AUDIBLE, VOLUME_FULL],
                         [(0, MUTED), (1, PLAIN), (2, PLAIN)]),
    "different/reduce_slider_button": ((16, 16), [MINUS], [(0, PLAIN)]),
    "different/increase_slider_button": ((16, 16), [PLUS], [(0, PLAIN)]),
    "dialogs/trans/radio": ((16, 16), [RADIO_EMPTY, RADIO_DOT, RADIO_DOT],
                            [(0, RADIO_OFF), (1, RADIO_ON), (2, RADIO_LOCKED)]),
}


def main():
    write_icons(HERE, ICONS, "slider_icons.qrc")


if __name__ == "__main__":
    main()
