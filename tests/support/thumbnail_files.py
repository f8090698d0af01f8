#!/usr/bin/env python3
"""PNG files for the tests of stream thumbnails, written with the standard library alone.

Usage:
    thumbnail_files.py padded PATH BYTES [WIDTH HEIGHT]
        a whole RGB picture (a colour gradient, 320x180 by default) of exactly BYTES bytes: a text chunk before
        its end fills it up, which every reader passes over
    thumbnail_files.py declared PATH WIDTH HEIGHT
        a whole one-bit grey picture of that size, all black: a few hundred kilobytes that would decode into
        WIDTH * HEIGHT / 8 bytes of pixels
"""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def header(width, height, depth, colour):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))


def gradient(width, height):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 255) // max(1, width - 1), (y * 255) // max(1, height - 1), 128))
    return SIGNATURE + header(width, height, 8, 2) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))


def padded(path, total, width, height):
    start = gradient(width, height)
    end = chunk(b"IEND", b"")
    keyword = b"Comment\x00"
    fill = total - len(start) - len(end) - 12 - len(keyword)
    if fill < 0:
        sys.exit("the picture alone is %d bytes, more than %d" % (len(start) + len(end), total))
    data = start + chunk(b"tEXt", keyword + b"x" * fill) + end
    assert len(data) == total
    with open(path, "wb") as f:
        f.write(data)


def declared(path, width, height):
    row = b"\x00" * (1 + (width + 7) // 8)
    packer = zlib.compressobj(9)
    pieces = []
    for _ in range(height):
        piece = packer.compress(row)
        if piece:
            pieces.append(piece)
    pieces.append(packer.flush())
    with open(path, "wb") as f:
        f.write(SIGNATURE + header(width, height, 1, 0) + chunk(b"IDAT", b"".join(pieces)) + chunk(b"IEND", b""))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    numbers = [int(value) for value in sys.argv[3:]]
    if kind == "padded":
        width, height = (numbers[1], numbers[2]) if len(numbers) > 2 else (320, 180)
        padded(path, numbers[0], width, height)
    elif kind == "declared":
        declared(path, numbers[0], numbers[1])
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()
