#!/usr/bin/python3
"""Writes the built-in clock skins clock1.svg .. clock7.svg into a folder.

Each skin holds one glyph group per character a time text can contain, named by id: "digit0".."digit9",
"timeSeparator", "space", "dateSeparator", "am", "pm". Every group opens with a rectangle spanning its whole cell,
so all digits share one width and the text does not shift as they change. Shapes filled "custom" take the colour
the user picks; clock2 has a rounded "bg" rectangle behind the text, clock3 a light backing in each cell.

Usage: make_clock_skins.py OUTPUT_FOLDER
"""

import os
import sys

# Seven segments: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
DIGITS = {
    "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg",
    "5": "acdfg", "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg",
    "A": "abcefg", "P": "abefg",
}


class Style:
    def __init__(self, width=60, height=100, thickness=10, gap=1.5, skew=0.0, round_segments=False,
                 backing=None, background=None, dots=False):
        self.width = width
        self.height = height
        self.thickness = thickness
        self.gap = gap
        self.skew = skew
        self.round_segments = round_segments
        self.backing = backing
        self.background = background
        self.dots = dots


def fmt(value):
    return ("%.2f" % value).rstrip("0").rstrip(".")


def segment_shapes(style, x0, y0, w, h, segments):
    """The shapes of the given segments of a digit in the box (x0, y0, w, h)."""
    t = style.thickness * w / style.width
    g = style.gap
    half = h / 2
    # Horizontal segments: (x, y, length); vertical ones: (x, y, length).
    horizontal = {"a": (x0, y0), "g": (x0, y0 + half - t / 2), "d": (x0, y0 + h - t)}
    vertical = {"f": (x0, y0), "b": (x0 + w - t, y0), "e": (x0, y0 + half), "c": (x0 + w - t, y0 + half)}
    shapes = []
    for name in segments:
        if name in horizontal:
            x, y = horizontal[name]
            length = w
            if style.round_segments or style.dots:
                shapes.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="custom"/>' % (
                    fmt(x + t / 2 + g), fmt(y), fmt(length - t - 2 * g), fmt(t), fmt(t / 2 if style.round_segments else 0)))
            else:
                points = [(x + g, y + t / 2), (x + t / 2 + g, y), (x + length - t / 2 - g, y),
                          (x + length - g, y + t / 2), (x + length - t / 2 - g, y + t), (x + t / 2 + g, y + t)]
                shapes.append(polygon(points))
        else:
            x, y = vertical[name]
            length = half
            if style.round_segments or style.dots:
                shapes.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="custom"/>' % (
                    fmt(x), fmt(y + t / 2 + g), fmt(t), fmt(length - t - 2 * g), fmt(t / 2 if style.round_segments else 0)))
            else:
                points = [(x + t / 2, y + g), (x + t, y + t / 2 + g), (x + t, y + length - t / 2 - g),
                          (x + t / 2, y + length - g), (x, y + length - t / 2 - g), (x, y + t / 2 + g)]
                shapes.append(polygon(points))
    return shapes


def polygon(points):
    return '<polygon points="%s" fill="custom"/>' % " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


def glyph(style, gid, x, width, shapes):
    """One glyph group at horizontal offset x: the cell rectangle first, then its shapes."""
    cell_fill = style.backing if style.backing else "none"
    parts = ['<g id="%s" transform="translate(%s,0)%s">' % (gid, fmt(x), skew_transform(style))]
    parts.append('<rect x="0" y="0" width="%s" height="%s" fill="%s"/>' % (fmt(width), fmt(style.height), cell_fill))
    parts.extend(shapes)
    parts.append("</g>")
    return "\n  ".join(parts)


def skew_transform(style):
    return " skewX(%s)" % fmt(style.skew) if style.skew else ""


def separator_shapes(style, width, marks):
    """Square or round marks centred in a cell, at the given heights (fractions of the cell height)."""
    t = style.thickness
    shapes = []
    for fraction in marks:
        cx = width / 2
        cy = style.height * fraction
        rx = fmt(t / 2) if (style.round_segments or style.dots) else "0"
        shapes.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="custom"/>' % (
            fmt(cx - t / 2), fmt(cy - t / 2), fmt(t), fmt(t), rx))
    return shapes


def slash_shapes(style, width):
    t = style.thickness
    h = style.height
    return [polygon([(width - t - 4, 0), (width - 4, 0), (t + 4, h), (4, h)])]


def mark_shapes(style, letter, width):
    """The "am"/"pm" mark: a small seven-segment A or P and an M, in the lower part of the cell."""
    small_w = width * 0.4
    small_h = style.height * 0.55
    top = style.height - small_h
    small = Style(width=style.width, height=small_h, thickness=style.thickness * 0.6, gap=1,
                  round_segments=style.round_segments, dots=style.dots)
    shapes = segment_shapes(small, 2, top, small_w, small_h, DIGITS[letter])
    # An M as one zigzag polygon.
    t = style.thickness * 0.6
    x0 = small_w + 8
    x1 = width - 2
    mid = (x0 + x1) / 2
    bottom = style.height
    shapes.append(polygon([(x0, bottom), (x0, top), (x0 + t, top), (mid, top + small_h * 0.5),
                           (x1 - t, top), (x1, top), (x1, bottom), (x1 - t, bottom),
                           (x1 - t, top + small_h * 0.3), (mid, top + small_h * 0.75),
                           (x0 + t, top + small_h * 0.3), (x0 + t, bottom)]))
    return shapes


def skin(style):
    w = style.width
    cells = []
    x = 0
    for digit in "0123456789":
        cells.append(glyph(style, "digit" + digit, x, w, segment_shapes(style, 0, 0, w, style.height, DIGITS[digit])))
        x += w + 20
    separator = max(24, style.thickness * 2.4)
    cells.append(glyph(style, "timeSeparator", x, separator, separator_shapes(style, separator, (0.3, 0.7))))
    x += separator + 20
    cells.append(glyph(style, "space", x, w / 2, []))
    x += w / 2 + 20
    cells.append(glyph(style, "dateSeparator", x, w * 0.6, slash_shapes(style, w * 0.6)))
    x += w * 0.6 + 20
    mark = w * 1.3
    cells.append(glyph(style, "am", x, mark, mark_shapes(style, "A", mark)))
    x += mark + 20
    cells.append(glyph(style, "pm", x, mark, mark_shapes(style, "P", mark)))
    x += mark + 20
    background = ""
    if style.background:
        background = '<rect id="bg" x="0" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>\n  ' % (
            fmt(style.height + 20), fmt(x), fmt(60), style.background[0], style.background[1])
    total_height = style.height + (100 if style.background else 0)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="%s" height="%s" viewBox="0 0 %s %s">\n  '
            '%s%s\n</svg>\n') % (fmt(x), fmt(total_height), fmt(x), fmt(total_height), background, "\n  ".join(cells))


SKINS = {
    # Plain segments, the clock's default.
    "clock1": Style(),
    # Segments on a rounded dark plate, the counters' default.
    "clock2": Style(thickness=9, background=("18", "#202020")),
    # Each cell on its own light backing, for the dark showcase colour.
    "clock3": Style(thickness=11, backing="#d8d8d8"),
    # Thin segments.
    "clock4": Style(thickness=5, gap=1),
    # Slanted segments.
    "clock5": Style(thickness=10, skew=-8),
    # Rounded bars.
    "clock6": Style(thickness=12, round_segments=True),
    # Wide squared bars.
    "clock7": Style(width=70, thickness=14, gap=2, dots=True),
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, style in SKINS.items():
        with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as out:
            out.write(skin(style))


if __name__ == "__main__":
    main()
