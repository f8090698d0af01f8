#!/usr/bin/env python3
"""Writes a package with Python's zipfile from the entries it is given, hostile names and all.

Usage: write_package.py OUT < SPEC

SPEC is a JSON object {"entries": [...], "truncate": N}. Each entry is {"name": NAME, "b64": BYTES_IN_BASE64}
or {"name": NAME, "entries": [...]} for a nested package made of those entries, with optionally "deflate": true
(stored otherwise). Entries are written in order under exactly their names, so a
name may repeat. "truncate" keeps only the first N bytes of the written archive.
"""

import base64
import io
import json
import sys
import warnings
import zipfile


def write_entries(archive, entries):
    for entry in entries:
        info = zipfile.ZipInfo(entry["name"], date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED if entry.get("deflate") else zipfile.ZIP_STORED
        if "entries" in entry:
            nested = io.BytesIO()
            with zipfile.ZipFile(nested, "w") as inner:
                write_entries(inner, entry["entries"])
            data = nested.getvalue()
        else:
            data = base64.b64decode(entry["b64"])
        archive.writestr(info, data)


def main():
    out = sys.argv[1]
    spec = json.load(sys.stdin)
    # A repeated name is what the test asks for.
    warnings.simplefilter("ignore")
    with zipfile.ZipFile(out, "w") as archive:
        write_entries(archive, spec["entries"])
    if "truncate" in spec:
        with open(out, "r+b") as f:
            f.truncate(spec["truncate"])


if __name__ == "__main__":
    main()
