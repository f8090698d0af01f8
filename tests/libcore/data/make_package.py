#!/usr/bin/env python3
"""Writes a ZIP package as the tests describe it, with Python's zipfile rather than the program's own writer.

Usage: make_package.py OUT < SPEC

SPEC is a JSON object {"entries": [...]}, each entry {"name": NAME} with one of "text" (UTF-8 text), "random"
(that many random bytes) or "zeros" (that many zero bytes), and optionally "deflate": true (stored otherwise) and
"flip": true (one byte of the stored data flipped after writing, so that its checksum no longer matches), or
"declare": N (the directory declares N inflated bytes, deflated, for the stored data: an entry far larger than
the archive holds, which only the ZIP64 form can describe).
"""

import json
import os
import struct
import sys
import zipfile


def main():
    out = sys.argv[1]
    spec = json.load(sys.stdin)
    flips = []
    with zipfile.ZipFile(out, "w") as archive:
        for entry in spec["entries"]:
            if "text" in entry:
                data = entry["text"].encode("utf-8")
            elif "random" in entry:
                data = os.urandom(entry["random"])
            else:
                data = bytes(entry.get("zeros", 0))
            info = zipfile.ZipInfo(entry["name"], date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if entry.get("deflate") else zipfile.ZIP_STORED
            archive.writestr(info, data)
            if entry.get("flip"):
                flips.append(entry["name"])
            if "declare" in entry:
                written = archive.getinfo(entry["name"])
                written.file_size = entry["declare"]
                written.compress_type = zipfile.ZIP_DEFLATED
    if flips:
        with zipfile.ZipFile(out) as archive:
            offsets = [archive.getinfo(name).header_offset for name in flips]
        with open(out, "r+b") as f:
            for offset in offsets:
                f.seek(offset + 26)
                name_length, extra_length = struct.unpack("<HH", f.read(4))
                at = offset + 30 + name_length + extra_length
                f.seek(at)
                byte = f.read(1)
                f.seek(at)
                f.write(bytes([byte[0] ^ 0xFF]))


if __name__ == "__main__":
    main()
