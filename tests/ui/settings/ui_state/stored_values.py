#!/usr/bin/env python3
"""Reads and makes the settings store's value blobs by hand, with struct alone: a QVariant in QDataStream form
(version 5.15, big-endian) as the store keeps it.

  stored_values.py decode HEX        prints the value: a map as "key=value" lines in key order, a string list as
                                     its entries joined by ",", a bool as true/false, presets as "id:flag" pairs
                                     joined by " " ("-" for none)
  stored_values.py huge-presets KEY  prints the HEX of a map {KEY: presets} whose presets claim 2^31-1 pairs and
                                     hold two
"""
import struct
import sys

USER_TYPES = (127, 1024)


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("the blob ends inside a value")
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values[0] if len(values) == 1 else values

    def string(self):
        length = self.take(">I")
        if length == 0xFFFFFFFF:
            return ""
        raw = self.data[self.at:self.at + length]
        if len(raw) != length:
            raise ValueError("the blob ends inside a string")
        self.at += length
        return raw.decode("utf-16-be")

    def type_name(self):
        length = self.take(">I")
        raw = self.data[self.at:self.at + length]
        self.at += length
        return raw.rstrip(b"\0").decode("ascii")

    def variant(self):
        type_id = self.take(">I")
        self.take(">b")  # the null flag
        if type_id in USER_TYPES:
            name = self.type_name()
            if name != "VideoBoxesPresets":
                raise ValueError("unknown user type " + name)
            count = self.take(">i")
            pairs = []
            for _ in range(count):
                ident, flag = self.take(">iB")
                pairs.append("%d:%s" % (ident, "true" if flag else "false"))
            return " ".join(pairs) if pairs else "-"
        if type_id == 1:
            return "true" if self.take(">B") else "false"
        if type_id == 2:
            return str(self.take(">i"))
        if type_id == 10:
            return self.string()
        if type_id == 11:
            return ",".join(self.string() for _ in range(self.take(">I")))
        if type_id == 8:
            entries = {}
            for _ in range(self.take(">I")):
                key = self.string()
                entries[key] = self.variant()
            return "\n".join("%s=%s" % (key, entries[key]) for key in sorted(entries))
        raise ValueError("unexpected type %d" % type_id)


def qstring(text):
    raw = text.encode("utf-16-be")
    return struct.pack(">I", len(raw)) + raw


def huge_presets(key):
    name = b"VideoBoxesPresets\0"
    presets = struct.pack(">i", 2**31 - 1) + struct.pack(">iB", 7, 1) + struct.pack(">iB", 3, 0)
    entry = qstring(key) + struct.pack(">Ib", 1024, 0) + struct.pack(">I", len(name)) + name + presets
    return struct.pack(">Ib", 8, 0) + struct.pack(">I", 1) + entry


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "decode":
        reader = Reader(bytes.fromhex(sys.argv[2]))
        print(reader.variant())
        if reader.at != len(reader.data):
            print("trailing bytes: %d" % (len(reader.data) - reader.at))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "huge-presets":
        print(huge_presets(sys.argv[2]).hex().upper())
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
