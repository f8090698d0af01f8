#!/usr/bin/env python3
"""Writes a ZIP package from a description, with Python's zipfile rather than the program's own writer.

Usage: write_package.py OUT < LAYOUT

LAYOUT is a JSON object {"entries": [...]}; each entry has "name" and one of "b64" (the bytes, base64) or
"huge_png" ([width, height]: a PNG whose header claims that size, holding a single row of data), and optionally
"deflate": true (stored otherwise). "truncate": N cuts the written archive to its first N bytes.
"""

import base64
import json
import struct
import sys
import zipfile
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def huge_png(width, height):
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    row = b"\0" + b"\0" * (4 * min(width, 64))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row)) +
            chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    layout = json.load(sys.stdin)
    with zipfile.ZipFile(out, "w") as archive:
        for entry in layout["entries"]:
            if "huge_png" in entry:
                data = huge_png(*entry["huge_png"])
            else:
                data = base64.b64decode(entry.get("b64", ""))
            info = zipfile.ZipInfo(entry["name"], date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if entry.get("deflate") else zipfile.ZIP_STORED
            archive.writestr(info, data)
    if "truncate" in layout:
        with open(out, "r+b") as f:
            f.truncate(layout["truncate"])


if __name__ == "__main__":
    main()
