#!/usr/bin/python3
"""Writes the built-in multi-state icon files (im/close, common/...), their resource list
(vezmora_legacy_icons.qrc) and the licence notice of their drawings (LICENSE-material-icons.txt), all next to this
script.

A multi-state icon file is one Qt data stream (stream version of Qt 5, big-endian, 64-bit doubles): the version 1,
a header (a byte array holding the design size, the number of logical states and four substates per logical
state: normal, hover, pressed, disabled) and the list of SVG documents. Each substate names its document, where
it lies in the icon and the colours that replace the document's six-digit hex colours in text order.

The drawings are Material Icons, read from the font of Debian's fonts-material-design-icons-iconfont package
(Apache 2.0) through ../themes/material_font.py; each is drawn in one colour, #000000, which every substate
replaces with its own; a substate may draw a see-through copy of its document instead.

Run it with Debian's /usr/bin/python3 (python3-fonttools) after changing an icon; the written files are committed
with it. --check writes everything into a temporary folder instead and exits non-zero when any committed file
differs from what it writes.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The generators run from the source tree, which is to hold no compiled leftovers of them.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "themes"))

import material_font  # noqa: E402
from icon_stream import qbytes, qcolor, qstring  # noqa: E402

# Colours per visual state: normal, hover, pressed, disabled. The colours are fixed in the files, the same under
# both themes, and the icons lie on the grounds of both: the night theme's dark panels and controls, the day
# theme's white and its pale blue-greys. A colour reads at three to one on all of them only inside a narrow band
# of mid luminance (the night theme's controls and the day theme's blue-grey dark ground set its two ends), so
# every enabled state keeps that luminance and differs by hue: a neutral grey-blue at rest, the accent's blue
# under the pointer, a deeper violet-blue while pressed. No single colour could look dimmer on a dark and on a
# light ground at once, so the disabled picture is the resting one partly see-through: it fades into whatever
# ground it lies on (an icon button fades a disabled icon by half again, which leaves it at about 1.5 to 1, there
# but plainly out of use).
DISABLED = ("#787e83", 0.75)
PLAIN = ["#787e83", "#1a79f6", "#576ffe", DISABLED]
# A state that warns (muted sound): red under the pointer, crimson while pressed.
ALERT = ["#787e83", "#e63e38", "#e73275", DISABLED]
# A marked favourite: gold, turning amber under the pointer and orange while pressed.
FAVOURED = ["#a17609", "#b56c02", "#c1641f", DISABLED]


_font = None


def font():
    global _font
    if _font is None:
        _font = material_font.Font()
    return _font


def glyph(name, width=24, height=24, view_box="0 0 24 24"):
    """A document of one icon of the set, in the one colour the substates replace. A view box that is not square
    cuts a part of the icon out and stretches it to the document's size."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s" preserveAspectRatio="none">'
            '<path d="%s" fill="#000000"/></svg>' % (width, height, view_box, font().path(name)))


# The ground of the text button: a rounded outline that a short text is drawn over. Its button is wider than
# high, so the picture stretches to whatever box it is drawn in; it is a frame, not an icon of the set.
TEXT_BUTTON = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 30 24" '
               'preserveAspectRatio="none">'
               '<rect x="2" y="3" width="26" height="18" rx="4" stroke="#000000" stroke-width="1.5" '
               'fill="none"/></svg>')


# The swatches of the built-in colours of colour sources, in the order of the program's list, after an empty
# swatch for a colour that is not in it (state 0). Menu entries draw their icons in the hover state, which is the
# colour itself; at rest the swatch is a shade lighter (dark colours) or darker (light ones), pressed two shades.
# A thin rim inside the swatch (its third colour, which the states leave) lets the black one show on a dark menu and the white one on a light one.
EMBED_COLOURS = ["#000000", "#6d0213", "#456e0d", "#8b9212", "#1e3c78", "#602d76", "#418984", "#808080",
                 "#c0c0c0", "#9f0c18", "#55a11a", "#e7c700", "#2b9bd8", "#c350bb", "#81e3f1", "#ffffff"]
SWATCH = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
          '<rect x="2.5" y="2.5" width="19" height="19" rx="4" fill="#000000" stroke="#000000" stroke-width="1"/>'
          '<rect x="4" y="4" width="16" height="16" rx="2.5" fill="none" stroke="#8a9096" stroke-opacity="0.6" '
          'stroke-width="1"/></svg>')
NO_SWATCH = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
             '<rect x="2.5" y="2.5" width="19" height="19" rx="4" fill="none" stroke="#000000" stroke-width="1.5"/>'
             '<path d="M6 18 L18 6" stroke="#000000" stroke-width="1.5" stroke-linecap="round"/></svg>')


# The gallery's badges lie on pictures of any colour: a white drawing on a see-through dark ground. The ground's
# colour is written in three digits, which the substates leave as it is.
WHITE = ["#ffffff", "#ffffff", "#ffffff", ("#ffffff", 0.75)]
# The gallery's delete button and album icons lie on pictures too: a pale disc under the drawing.
DISC = '<circle cx="12" cy="12" r="11.5" fill="#fff" fill-opacity="0.9"/>'


def on_ground(ground, name, width=24, height=24, view_box="0 0 24 24", transform=""):
    """A drawing of the set over a ground of fixed colours (see WHITE and DISC), the document as large as the icon's
    design size so that it is scaled, not cut, into it."""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%s">%s'
            '<path d="%s" fill="#000000"%s/></svg>'
            % (width, height, view_box, ground, font().path(name),
               ' transform="%s"' % transform if transform else ""))


def gallery_icons():
    """The gallery tiles' icons: the delete button, the kind badges of files and the album icons."""
    pill = '<rect x="0" y="0" width="%d" height="%d" rx="%g" fill="#000" fill-opacity="0.45"/>'
    return {
        "different/delete_button": ((18, 18), [on_ground(DISC, "cancel", 18, 18)], [(0, ALERT)]),
        "gallery/snapshot_type_icon": ((18, 18), [on_ground(pill % (24, 24, 5), "photo_camera", 18, 18,
                                                            transform="translate(3 3) scale(0.75)")],
                                       [(0, WHITE)]),
        # The recording's length is written over the right part of its badge.
        "gallery/recording_type_icon": ((50, 16), [on_ground(pill % (75, 24, 6), "videocam", 50, 16, "0 0 75 24",
                                                             "translate(3 2) scale(0.85)")],
                                        [(0, WHITE)]),
        "gallery/empty_album": ((36, 36), [on_ground(DISC, "folder_open", 36, 36, transform="translate(5 5) scale(0.58)")],
                                [(0, PLAIN)]),
        "gallery/mix_album": ((36, 36), [on_ground(DISC, "perm_media", 36, 36, transform="translate(5 5) scale(0.58)")],
                              [(0, PLAIN)]),
        "gallery/recording_album": ((36, 36), [on_ground(DISC, "video_library", 36, 36,
                                                         transform="translate(5 5) scale(0.58)")], [(0, PLAIN)]),
        "gallery/snapshot_album": ((36, 36), [on_ground(DISC, "photo_library", 36, 36,
                                                        transform="translate(5 5) scale(0.58)")], [(0, PLAIN)]),
    }


def shade(colour, amount):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    target = 255 if (0.299 * r + 0.587 * g + 0.114 * b) < 128 else 0
    return "#%02x%02x%02x" % tuple(round(c + (target - c) * amount) for c in (r, g, b))


def swatch_states():
    states = [(1, PLAIN)]
    for colour in EMBED_COLOURS:
        states.append((0, [shade(colour, 0.15), colour, shade(colour, 0.3), (colour, 0.5)]))
    return states


def icons():
    """path: (design size, sources, per logical state (source index, colour list per visual state))"""
    close = glyph("close")
    return {
        "im/close": ((24, 24), [close], [(0, PLAIN)]),
        "common/play_pause": ((24, 24), [glyph("play_arrow"), glyph("pause")], [(0, PLAIN), (1, PLAIN)]),
        "common/volume": ((24, 24), [glyph("volume_up"), glyph("volume_off")], [(0, PLAIN), (1, ALERT)]),
        "common/source_menu/blank_colors": ((24, 24), [SWATCH, NO_SWATCH], swatch_states()),
        "common/expand": ((24, 24), [glyph("expand_more"), glyph("expand_less")], [(0, PLAIN), (1, PLAIN)]),
        # The drop-down button's small arrow: the triangle of arrow_drop_down, cut to the box it fills.
        "controls/drop_down_button/arrow": ((8, 5), [glyph("arrow_drop_down", 8, 5, "6.984 9.984 10.032 5.016")],
                                            [(0, PLAIN)]),
        "tab_bar/search": ((24, 24), [glyph("search")], [(0, PLAIN)]),
        # A plus that, turned by 45 degrees, is the cross that closes.
        "different/rotating_add_icon": ((24, 24), [glyph("add")], [(0, PLAIN)]),
        "different/close": ((24, 24), [close], [(0, PLAIN)]),
        # The hover box's strip buttons besides its cross: favourite (an outline, filled once favoured) and edit.
        "different/favourite": ((24, 24), [glyph("star_border"), glyph("star")], [(0, PLAIN), (1, FAVOURED)]),
        "different/mode_edit": ((24, 24), [glyph("edit")], [(0, PLAIN)]),
        "video/text-button": ((24, 24), [TEXT_BUTTON], [(0, PLAIN)]),
        **gallery_icons(),
    }


def substate(source, colour, x=0.0, y=0.0):
    # The documents with two colours take the state's colour for both.
    colours = [colour, colour]
    return (struct.pack(">ddi", x, y, source) + struct.pack(">I", len(colours))
            + b"".join(qcolor(c) for c in colours))


def faded(document, opacity):
    """The document drawn see-through: its content in a group of that opacity."""
    start = document.index(">") + 1
    end = document.rindex("</svg>")
    return '%s<g opacity="%s">%s</g></svg>' % (document[:start], opacity, document[start:end])


def icon_file(size, sources, states):
    """A colour of a state is a hex colour, or a hex colour and an opacity: the substate then draws a see-through
    copy of its document, added to the sources once per document and opacity."""
    sources = list(sources)
    copies = {}
    header = struct.pack(">iii", size[0], size[1], len(states))
    for source, colours in states:
        for colour in colours:
            index = source
            if not isinstance(colour, str):
                colour, opacity = colour
                if (source, opacity) not in copies:
                    copies[(source, opacity)] = len(sources)
                    sources.append(faded(sources[source], opacity))
                index = copies[(source, opacity)]
            header += qbytes(substate(index, colour))
    body = struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", len(sources))
    body += b"".join(qstring(s) for s in sources)
    return body


ORIGIN = """The drawings inside the icon files of this folder are Material Icons by Google (the Material Design
Authors), as shipped in Debian's package fonts-material-design-icons-iconfont, version {version}, read from
{font}
and converted into SVG paths by {script}.
"""

LICENCE_FILE = "LICENSE-material-icons.txt"


def owned_by(qrc_name):
    """The committed files a generator of icons in this format writes into a folder: the icon files (the files
    without an extension), the resource list and the licence notice."""
    def owned(folder):
        names = [qrc_name, LICENCE_FILE]
        for root, dirs, files in os.walk(folder):
            dirs[:] = [d for d in dirs if not d.startswith((".", "__"))]
            names += [os.path.relpath(os.path.join(root, f), folder) for f in files if "." not in f]
        return names
    return owned


def write_icons(folder, icons, qrc_name, script):
    """Writes each icon of the table {path: (size, sources, states)} below the folder, the resource list naming
    them under the prefix /images and the licence notice; removes the icon files the table no longer names.
    Returns the relative paths written."""
    written = []
    for path, (size, sources, states) in icons.items():
        target = os.path.join(folder, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(icon_file(size, sources, states))
        written.append(path)
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/images">']
    lines += ["    <file>%s</file>" % path for path in sorted(icons)]
    lines += ['</qresource>', '</RCC>', '']
    with open(os.path.join(folder, qrc_name), "w") as f:
        f.write("\n".join(lines))
    with open(os.path.join(folder, LICENCE_FILE), "w") as f:
        f.write(material_font.licence_notice(
            ORIGIN.format(version=material_font.package_version(), font=font().file, script=script)))
    written += [qrc_name, LICENCE_FILE]
    for name in set(owned_by(qrc_name)(folder)) - set(written):
        os.remove(os.path.join(folder, name))
    return written


def main():
    def write(target, here):
        return write_icons(target, icons(), "vezmora_legacy_icons.qrc", "make_icons.py")

    return material_font.run(write, owned_by("vezmora_legacy_icons.qrc"), HERE, sys.argv)


if __name__ == "__main__":
    sys.exit(main())
