#!/usr/bin/python3
"""Writes a ".vzlt2" title package: a ZIP of stored entries, "meta-info.json" first, no folder entries.

    make_title_package.py OUT --from-dir DIR
        DIR holds "meta-info.json" and the SVG files it names ("svg-file", then "animation-files" in order).
    make_title_package.py OUT --meta META.json [--entry NAME PATH]...
        META's bytes are written unchanged as "meta-info.json", then each entry in the order given (tests use it
        to make packages with missing, repeated or odd entries).
"""
import argparse
import json
import os
import sys
import zipfile


def write_package(out, entries):
    folder = os.path.dirname(os.path.abspath(out))
    os.makedirs(folder, exist_ok=True)
    partial = out + ".part"
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_STORED) as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED
            archive.writestr(info, data)
    os.replace(partial, out)


def entries_from_dir(folder):
    with open(os.path.join(folder, "meta-info.json"), "rb") as f:
        meta_bytes = f.read()
    meta = json.loads(meta_bytes)
    names = [meta["svg-file"]] + [frame["svg-file"] for frame in meta.get("animation-files", [])]
    entries = [("meta-info.json", meta_bytes)]
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            entries.append((name, f.read()))
    return entries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--from-dir")
    parser.add_argument("--meta")
    parser.add_argument("--entry", nargs=2, action="append", default=[], metavar=("NAME", "PATH"))
    args = parser.parse_args()
    if args.from_dir:
        entries = entries_from_dir(args.from_dir)
    elif args.meta:
        with open(args.meta, "rb") as f:
            entries = [("meta-info.json", f.read())]
        for name, path in args.entry:
            with open(path, "rb") as f:
                entries.append((name, f.read()))
    else:
        parser.error("give --from-dir or --meta")
    write_package(args.out, entries)
    return 0


if __name__ == "__main__":
    sys.exit(main())
