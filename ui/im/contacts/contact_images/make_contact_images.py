#!/usr/bin/python3
"""Writes the contact painters' pictures (im/contact/...) and their resource list (contact_images.qrc) next to this
script, in the multi-state icon format of resources/legacy_icons/make_icons.py: one Qt data stream holding the
design size, the substates of each logical state and the SVG documents they draw.

The pictures are plain shapes drawn here, in fixed colours: the contact rows paint on the messaging window's own
light ground under either theme. Run it with /usr/bin/python3 after changing a picture; --check compares the
committed files with what it would write and exits non-zero when they differ.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "themes"))

from icon_stream import qbytes, qcolor, qstring  # noqa: E402

QRC = "contact_images.qrc"

# The mark of a contact whose request waits for an answer: a white-rimmed blue disc with a white plus, drawn at the
# bottom of the avatar. The colours stand in the document in this order; every substate keeps them.
NEW_CONTACT_COLOURS = ["#ffffff", "#38bef4", "#ffffff"]
NEW_CONTACT = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
               '<circle cx="8" cy="8" r="8" fill="#ffffff"/>'
               '<circle cx="8" cy="8" r="6.5" fill="#38bef4"/>'
               '<path d="M7.1 4.5h1.8v2.6h2.6v1.8h-2.6v2.6h-1.8v-2.6h-2.6v-1.8h2.6z" fill="#ffffff"/>'
               '</svg>')

PICTURES = {
    "im/contact/new-contact-icon": ((16, 16), [NEW_CONTACT], NEW_CONTACT_COLOURS),
}


def substate(source, colours):
    return struct.pack(">ddi", 0.0, 0.0, source) + struct.pack(">I", len(colours)) + b"".join(
        qcolor(c) for c in colours)


def picture_file(size, sources, colours):
    """One logical state whose four visual states (normal, hover, pressed, disabled) all draw the first document
    in its own colours."""
    header = struct.pack(">iii", size[0], size[1], 1)
    header += b"".join(qbytes(substate(0, colours)) for _ in range(4))
    body = struct.pack(">i", 1) + qbytes(header) + struct.pack(">I", len(sources))
    return body + b"".join(qstring(s) for s in sources)


def files():
    written = {path: picture_file(*spec) for path, spec in PICTURES.items()}
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/images">']
    lines += ["    <file>%s</file>" % path for path in sorted(PICTURES)]
    lines += ['</qresource>', '</RCC>', '']
    written[QRC] = "\n".join(lines).encode()
    return written


def main():
    check = "--check" in sys.argv[1:]
    differ = []
    for path, data in files().items():
        target = os.path.join(HERE, path)
        if check:
            try:
                with open(target, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                differ.append(path)
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
    for path in differ:
        print("differs: %s" % path)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
