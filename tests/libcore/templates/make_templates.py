#!/usr/bin/env python3
"""Writes template packages with Python's zipfile, from the package layout rather than the program's writer.

Usage: make_templates.py < SPEC

SPEC is a JSON list of {"path": PATH, "name": NAME}: a preset package with "preset.json" ({"name": NAME,
"index": 0}) and a "preview.png" of 8 x 6 pixels in one colour, or, with "damaged": true instead of a name, a file
that is no ZIP archive at all. Folders are made as needed.
"""

import json
import os
import struct
import sys
import zipfile
import zlib


def png(width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def main():
    for entry in json.load(sys.stdin):
        path = entry["path"]
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if entry.get("damaged"):
            with open(path, "wb") as f:
                f.write(b"this is no package\n" * 10)
            continue
        with zipfile.ZipFile(path, "w") as archive:
            archive.writestr("preset.json", json.dumps({"name": entry["name"], "index": 0}))
            archive.writestr("preview.png", png(8, 6, (200, 40, 10)))


if __name__ == "__main__":
    main()
