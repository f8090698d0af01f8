#!/usr/bin/python3
"""Writes hostile ".vzlt2" title packages into FOLDER, for the reader's tests of bad input.

Usage: hostile_title_packages.py FOLDER

  good.vzlt2               a package every reader accepts (name "Good")
  not-a-zip.vzlt2          text, not a ZIP archive
  truncated.vzlt2          good.vzlt2 cut in the middle: no directory
  crc-svg.vzlt2            one byte of the stored general SVG changed, its CRC left
  crc-meta.vzlt2           one byte of the stored description changed, its CRC left
  bomb-svg.vzlt2           the general SVG deflated from 100 MB of spaces, declared as it is
  lying-svg.vzlt2          the general SVG deflated from 50 MB of spaces, declared as 1,000 bytes
  meta-not-json.vzlt2      a description that is no JSON
  meta-too-large.vzlt2     a valid description padded with 2 MiB of spaces, stored
  no-general.vzlt2         the description alone
  empty-general.vzlt2      a general SVG of no bytes
  svg-not-xml.vzlt2        a general SVG that is no well-formed XML
  svg-entities.vzlt2       a general SVG whose DOCTYPE declares entities that expand a billion times
  svg-too-large.vzlt2      a general SVG of 17 MiB, stored
  svg-deep.vzlt2           a general SVG of 100,000 groups, each inside the one before
  svg-many.vzlt2           a general SVG of 300,000 rectangles
  too-many-frames.vzlt2    1,001 frames named in the description
  too-large-in-all.vzlt2   five frames of 14 MiB each, stored: 70 MiB in all
  rect-huge.vzlt2          a title rectangle of x 1e308
  text-rect-huge.vzlt2     a text box of height 1e308
  long-text.vzlt2          a title text of 1,000,000 characters
  aspect.vzlt2             a general SVG 1 wide and 1,000,000 high
"""
import json
import os
import sys
import zipfile

SVG = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
       b'<svg xmlns="http://www.w3.org/2000/svg" width="800" height="100">'
       b'<rect x="0" y="0" width="800" height="100" fill="#336699"/>%s</svg>\n')


def block(text):
    return {"rect-position": [0.05, 0.6, 0.4, 0.4], "text-color": "#ffffff", "text-opacity": 1,
            "background-color": "#000000", "background-opacity": 1, "font-family": "Roboto",
            "align": "left", "text": text}


def meta(**changes):
    description = {"svg-file": "general.svg", "rect-position": [0.05, 0.9, 0.5, 0.15], "animation-type": "none",
                   "title": block("Title"), "show-subtitle": False, "subtitle": block("Subtitle"),
                   "text-scrolling": "none", "name": "Hostile"}
    description.update(changes)
    return json.dumps(description, indent=4).encode()


def write(path, entries, deflated=()):
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED if name in deflated else zipfile.ZIP_STORED
            archive.writestr(info, data)


def flip_after(data, marker):
    at = data.index(marker, data.index(b"PK\x03\x04")) + 1
    return data[:at] + bytes([data[at] ^ 0x20]) + data[at + 1:]


def declare_size(data, name, size):
    """Sets the inflated size of the named entry in its local header and its directory record."""
    data = bytearray(data)
    encoded = name.encode()
    central = data.index(b"PK\x01\x02" + b"", data.index(b"PK\x01\x02"))
    while central >= 0:
        name_length = int.from_bytes(data[central + 28:central + 30], "little")
        if bytes(data[central + 46:central + 46 + name_length]) == encoded:
            data[central + 24:central + 28] = size.to_bytes(4, "little")
            local = int.from_bytes(data[central + 42:central + 46], "little")
            data[local + 22:local + 26] = size.to_bytes(4, "little")
        central = data.find(b"PK\x01\x02", central + 4)
    return bytes(data)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    out = lambda name: os.path.join(folder, name)
    general = SVG % b""

    write(out("good.vzlt2"), [("meta-info.json", meta(name="Good")), ("general.svg", general)])
    with open(out("good.vzlt2"), "rb") as f:
        good = f.read()
    with open(out("not-a-zip.vzlt2"), "wb") as f:
        f.write(b"this is not a zip archive\n" * 100)
    with open(out("truncated.vzlt2"), "wb") as f:
        f.write(good[:len(good) // 2])
    with open(out("crc-svg.vzlt2"), "wb") as f:
        f.write(flip_after(good, b"<rect"))
    with open(out("crc-meta.vzlt2"), "wb") as f:
        f.write(flip_after(good, b'"svg-file"'))

    write(out("bomb-svg.vzlt2"), [("meta-info.json", meta()), ("general.svg", SVG % (b"<!--" + b" " * 100_000_000 + b"-->"))],
          deflated={"general.svg"})
    write(out("lying-svg.vzlt2"), [("meta-info.json", meta()), ("general.svg", SVG % (b"<!--" + b" " * 50_000_000 + b"-->"))],
          deflated={"general.svg"})
    with open(out("lying-svg.vzlt2"), "rb") as f:
        lying = declare_size(f.read(), "general.svg", 1000)
    with open(out("lying-svg.vzlt2"), "wb") as f:
        f.write(lying)

    write(out("meta-not-json.vzlt2"), [("meta-info.json", b"{\"svg-file\": \"general.svg\", "), ("general.svg", general)])
    write(out("meta-too-large.vzlt2"), [("meta-info.json", meta() + b" " * (2 << 20)), ("general.svg", general)])
    write(out("no-general.vzlt2"), [("meta-info.json", meta())])
    write(out("empty-general.vzlt2"), [("meta-info.json", meta()), ("general.svg", b"")])
    write(out("svg-not-xml.vzlt2"), [("meta-info.json", meta()), ("general.svg", b"<svg><rect width='1'></svg")])
    laughs = (b'<?xml version="1.0"?>\n<!DOCTYPE svg [\n <!ENTITY a "lol">\n' +
              b"".join(b' <!ENTITY %s "%s">\n' % (bytes([ord("b") + i]), (b"&%s;" % bytes([ord("a") + i])) * 10)
                       for i in range(9)) +
              b']>\n<svg xmlns="http://www.w3.org/2000/svg" width="800" height="100"><text>&j;</text></svg>\n')
    write(out("svg-entities.vzlt2"), [("meta-info.json", meta()), ("general.svg", laughs)])
    write(out("svg-too-large.vzlt2"),
          [("meta-info.json", meta()), ("general.svg", SVG % (b"<!--" + b" " * (17 << 20) + b"-->"))])
    write(out("svg-deep.vzlt2"), [("meta-info.json", meta()), ("general.svg", SVG % (b"<g>" * 100_000 + b"</g>" * 100_000))])
    write(out("svg-many.vzlt2"), [("meta-info.json", meta()), ("general.svg", SVG % (b"<rect/>" * 300_000))])
    frames = [{"svg-file": "f%04d.svg" % i, "timestamp-ms": 40 * (i + 1)} for i in range(1001)]
    write(out("too-many-frames.vzlt2"),
          [("meta-info.json", meta(**{"animation-files": frames, "animation-type": "custom"})), ("general.svg", general)])
    big = SVG % (b"<!--" + b" " * (14 << 20) + b"-->")
    frames = [{"svg-file": "f%d.svg" % i, "timestamp-ms": 40 * (i + 1)} for i in range(5)]
    write(out("too-large-in-all.vzlt2"),
          [("meta-info.json", meta(**{"animation-files": frames, "animation-type": "custom"})), ("general.svg", general)] +
          [(frame["svg-file"], big) for frame in frames])
    write(out("rect-huge.vzlt2"), [("meta-info.json", meta(**{"rect-position": [1e308, 0.9, 0.5, 0.15]})),
                                   ("general.svg", general)])
    title = block("Title")
    title["rect-position"] = [0.05, 0.6, 0.4, 1e308]
    write(out("text-rect-huge.vzlt2"), [("meta-info.json", meta(title=title)), ("general.svg", general)])
    write(out("long-text.vzlt2"), [("meta-info.json", meta(title=block("x" * 1_000_000))), ("general.svg", general)])
    write(out("aspect.vzlt2"), [("meta-info.json", meta()),
                                ("general.svg", b'<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1000000">'
                                                b'<rect width="1" height="1000000" fill="#336699"/></svg>')])
    return 0


if __name__ == "__main__":
    sys.exit(main())
