#!/usr/bin/env python3
"""Writes a ZIP archive with Python's zipfile, so that the import is fed packages that our own writer did not make.

Usage: write_zip.py OUT < SPEC

SPEC is a JSON object {"entries": [{"name": NAME, "b64": BYTES_IN_BASE64, "deflate": BOOL}, ...]}.
"""

import base64
import json
import sys
import zipfile


def main():
    spec = json.load(sys.stdin)
    with zipfile.ZipFile(sys.argv[1], "w") as archive:
        for entry in spec["entries"]:
            info = zipfile.ZipInfo(entry["name"], date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if entry.get("deflate") else zipfile.ZIP_STORED
            archive.writestr(info, base64.b64decode(entry["b64"]))


if __name__ == "__main__":
    main()
