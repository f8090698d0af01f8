#!/usr/bin/env python3
"""Writes the built-in multi-state icon files (im/close, common/...) and their resource list
(vezmora_legacy_icons.qrc), all next to this script.

A multi-state icon file is one Qt data stream (stream version of Qt 5, big-endian, 64-bit doubles): the version 1,
a header (a byte array holding the design size, the number of logical states and four substates per logical
state: normal, hover, pressed, disabled) and the list of SVG documents. Each substate names its document, where
it lies in the icon and the colours that replace the document's six-digit hex colours in text order.

Run it after changing an icon; the written files are committed with it.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Stroke colours per visual state: normal, hover, pressed, disabled.
PLAIN = ["#9a9aa4", "#ffffff", "#3d8bff", "#4c4c55"]
ALERT = ["#9a9aa4", "#ff5a4f", "#c8322a", "#4c4c55"]
# A marked favourite: gold, brighter under the pointer.
FAVOURED = ["#f5b50a", "#ffd24d", "#d99a00", "#4c4c55"]


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            + body + '</svg>')


CROSS = svg('<path d="M6 6 L18 18 M18 6 L6 18" stroke="#000000" stroke-width="2.5" stroke-linecap="round"/>')
PLAY = svg('<path d="M8 5 L19 12 L8 19 Z" fill="#000000"/>')
PAUSE = svg('<rect x="6" y="5" width="4" height="14" fill="#000000"/>'
            '<rect x="14" y="5" width="4" height="14" fill="#000000"/>')
SPEAKER = '<path d="M3 9 H7 L12 4 V20 L7 15 H3 Z" fill="#000000"/>'
VOLUME_ON = svg(SPEAKER + '<path d="M15 8 Q18 12 15 16 M17 5 Q22 12 17 19" stroke="#111111" stroke-width="2" '
                'fill="none" stroke-linecap="round"/>')
VOLUME_OFF = svg(SPEAKER + '<path d="M15 9 L21 15 M21 9 L15 15" stroke="#111111" stroke-width="2" '
                 'stroke-linecap="round"/>')
CHEVRON_DOWN = svg('<path d="M5 9 L12 16 L19 9" stroke="#000000" stroke-width="2.5" fill="none" '
                   'stroke-linecap="round" stroke-linejoin="round"/>')
CHEVRON_UP = svg('<path d="M5 15 L12 8 L19 15" stroke="#000000" stroke-width="2.5" fill="none" '
                 'stroke-linecap="round" stroke-linejoin="round"/>')
# The small arrow of the drop-down button, pointing down.
DROP_ARROW = ('<svg xmlns="http://www.w3.org/2000/svg" width="8" height="5" viewBox="0 0 8 5">'
              '<path d="M0.5 0.5 L4 4.5 L7.5 0.5 Z" fill="#000000"/></svg>')

MAGNIFIER = svg('<circle cx="10" cy="10" r="6" stroke="#000000" stroke-width="2.5" fill="none"/>'
                '<path d="M14.5 14.5 L20 20" stroke="#000000" stroke-width="2.5" stroke-linecap="round"/>')
# A plus that, turned by 45 degrees, is the cross that closes.
PLUS = svg('<path d="M12 5 V19 M5 12 H19" stroke="#000000" stroke-width="2.5" stroke-linecap="round"/>')

# The hover box's strip buttons besides its cross: favourite (an outline, filled once favoured) and edit.
STAR_PATH = 'M12 3 L14.6 9.2 L21 9.6 L16 13.8 L17.6 20.4 L12 16.8 L6.4 20.4 L8 13.8 L3 9.6 L9.4 9.2 Z'
STAR = svg('<path d="' + STAR_PATH + '" stroke="#000000" stroke-width="2" fill="none" stroke-linejoin="round"/>')
STAR_FILLED = svg('<path d="' + STAR_PATH + '" stroke="#000000" stroke-width="2" fill="#000000" '
                    'stroke-linejoin="round"/>')
PENCIL = svg('<path d="M4 20 L5 15 L15.5 4.5 L19.5 8.5 L9 19 Z M13.5 6.5 L17.5 10.5" stroke="#000000" '
               'stroke-width="2" fill="none" stroke-linejoin="round"/>')
# The ground of the text button: a rounded outline that a short text is drawn over. Its button is wider than
# high, so the picture stretches to whatever box it is drawn in.
TEXT_BUTTON = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 30 24" '
               'preserveAspectRatio="none">'
               '<rect x="2" y="3" width="26" height="18" rx="4" stroke="#000000" stroke-width="1.5" '
               'fill="none"/></svg>')

# path: (design size, sources, per logical state (source index, colour list per visual state, extra colours))
ICONS = {
    "im/close": ((24, 24), [CROSS], [(0, PLAIN)]),
    "common/play_pause": ((24, 24), [PLAY, PAUSE], [(0, PLAIN), (1, PLAIN)]),
    "common/volume": ((24, 24), [VOLUME_ON, VOLUME_OFF], [(0, PLAIN), (1, ALERT)]),
    "common/expand": ((24, 24), [CHEVRON_DOWN, CHEVRON_UP], [(0, PLAIN), (1, PLAIN)]),
    "controls/drop_down_button/arrow": ((8, 5), [DROP_ARROW], [(0, PLAIN)]),
    "tab_bar/search": ((24, 24), [MAGNIFIER], [(0, PLAIN)]),
    "different/rotating_add_icon": ((24, 24), [PLUS], [(0, PLAIN)]),
    "different/close": ((24, 24), [CROSS], [(0, PLAIN)]),
    "different/favourite": ((24, 24), [STAR, STAR_FILLED], [(0, PLAIN), (1, FAVOURED)]),
    "different/mode_edit": ((24, 24), [PENCIL], [(0, PLAIN)]),
    "video/text-button": ((24, 24), [TEXT_BUTTON], [(0, PLAIN)]),
}


def qbytes(data):
    return struct.pack(">I", len(data)) + data


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def qcolor(hex_text):
    r, g, b = (int(hex_text[i:i + 2], 16) for i in (1, 3, 5))
    # Qt's record of an RGB colour: spec 1, then alpha, red, green and blue in 16 bits, and padding.
    return struct.pack(">bHHHHH", 1, 0xFFFF, r * 257, g * 257, b * 257, 0)


def substate(source, colour, x=0.0, y=0.0):
    # The documents with two colours take the state's colour for both.
    colours = [colour, colour]
    return (struct.pack(">ddi", x, y, source) + struct.pack(">I", len(colours))
            + b"".join(qcolor(c) for c in colours))


def icon_file(size, sources, states):
    header = struct.pack(">iii", size[0], size[1], len(states))
    for source, colours in states:
        for colour in colours:
            header += qbytes(substate(source, colour))
    body = struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", len(sources))
    body += b"".join(qstring(s) for s in sources)
    return body


def write_icons(folder, icons, qrc_name):
    """Writes each icon of the table {path: (size, sources, states)} below the folder, and the resource list
    naming them under the prefix /images."""
    for path, (size, sources, states) in icons.items():
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(icon_file(size, sources, states))
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/images">']
    lines += ["    <file>%s</file>" % path for path in sorted(icons)]
    lines += ['</qresource>', '</RCC>', '']
    with open(os.path.join(folder, qrc_name), "w") as f:
        f.write("\n".join(lines))


def main():
    write_icons(HERE, ICONS, "vezmora_legacy_icons.qrc")


if __name__ == "__main__":
    main()
