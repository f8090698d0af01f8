"""The pieces of a Qt data stream (Qt 5's stream version, big-endian) that the multi-state icon files are made
of: byte arrays, strings and RGB colours. Shared by the generators that write such files."""

import struct


def qbytes(data):
    return struct.pack(">I", len(data)) + data


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def qcolor(hex_text):
    r, g, b = (int(hex_text[i:i + 2], 16) for i in (1, 3, 5))
    # Qt's record of an RGB colour: spec 1, then alpha, red, green and blue in 16 bits, and padding.
    return struct.pack(">bHHHHH", 1, 0xFFFF, r * 257, g * 257, b * 257, 0)
