#!/usr/bin/python3
"""Writes the icons of the contact forms (im/contact_dialog/...) next to this script, in the multi-state format of
resources/legacy_icons/make_icons.py: a plain drawing of our own, no icon set. Run it with Debian's /usr/bin/python3
after changing an icon.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "themes"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "resources", "legacy_icons"))

import make_icons  # noqa: E402

GREEN = "#45c656"
# A green disc with a white tick; the tick's colour is written in three digits, which the states leave as it is.
SUCCESS = ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
           '<circle cx="8" cy="8" r="7.5" fill="#000000"/>'
           '<path d="M4.5 8.3 L7 10.8 L11.6 5.6" fill="none" stroke="#fff" stroke-width="1.6" '
           'stroke-linecap="round" stroke-linejoin="round"/></svg>')

ICONS = {
    "im/contact_dialog/success-icon": ((16, 16), [SUCCESS], [(0, [GREEN, GREEN, GREEN, GREEN])]),
}


def main():
    for path, (size, sources, states) in ICONS.items():
        target = os.path.join(HERE, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(make_icons.icon_file(size, sources, states))
    return 0


if __name__ == "__main__":
    sys.exit(main())
