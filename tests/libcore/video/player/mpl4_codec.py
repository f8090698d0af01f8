#!/usr/bin/env python3
"""Reads and writes ".mpl4" playlist files from their QDataStream layout, independently of the program.

    mpl4_codec.py decode FILE        prints the file as JSON
    mpl4_codec.py encode SPEC OUT    writes the file that the JSON in SPEC describes

A file: qint8 version, qint32 common duration, qint32 item count, then per item a QByteArray (quint32 length and
the bytes) holding qint32 item id, qint32 kind and the descriptor's body. Everything is big-endian. Bodies of the
kinds Blank (1), Camera (2) and Image (3) are decoded into fields; other bodies are given as hexadecimal.

SPEC: {"version": 2, "duration": 12, "records": [...]} where a record is either
    {"id": 0, "type": 1, "color": [spec, a, r, g, b, pad], "duration": 5, "name": "black"}
    {"id": 1, "type": 3, "file": "/x/a.png", "duration": 0, "name": "a", "crop": [x, y, w, h] or null}
    {"id": 2, "type": 2, "duration": 0, "name": "Cam", "crop": null}
    {"raw": "hex bytes of the whole record"}
and "count" may be given to write another item count than the number of records.
"""

import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise EOFError("read past the end at %d (+%d of %d)" % (self.pos, n, len(self.data)))
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def at_end(self):
        return self.pos >= len(self.data)

    def unpack(self, fmt):
        size = struct.calcsize(">" + fmt)
        return struct.unpack(">" + fmt, self.take(size))

    def i8(self):
        return self.unpack("b")[0]

    def i32(self):
        return self.unpack("i")[0]

    def u32(self):
        return self.unpack("I")[0]

    def i64(self):
        return self.unpack("q")[0]

    def boolean(self):
        return self.unpack("B")[0] != 0

    def qstring(self):
        length = self.u32()
        if length == 0xFFFFFFFF:
            return None
        return self.take(length).decode("utf-16-be")

    def qbytearray(self):
        length = self.u32()
        if length == 0xFFFFFFFF:
            return b""
        return self.take(length)


def decode_tail(reader, body, timed=True, croppable=True):
    if timed:
        body["duration"] = reader.i64()
    body["name"] = reader.qstring()
    if croppable and not reader.at_end():
        enabled = reader.boolean()
        body["crop"] = list(reader.unpack("dddd")) if enabled else None


def decode_body(kind, reader):
    body = {}
    if kind == 1:
        spec, alpha, red, green, blue, pad = reader.unpack("bHHHHH")
        body["color"] = [spec, alpha, red, green, blue, pad]
        decode_tail(reader, body, croppable=False)
    elif kind == 2:
        decode_tail(reader, body)
    elif kind == 3:
        body["file"] = reader.qstring()
        decode_tail(reader, body)
    else:
        body["hex"] = reader.data[reader.pos:].hex()
        reader.pos = len(reader.data)
    body["rest"] = reader.data[reader.pos:].hex()
    return body


def decode(data):
    reader = Reader(data)
    out = {"version": reader.i8()}
    out["duration"] = reader.i32()
    out["count"] = reader.i32()
    out["records"] = []
    for _ in range(max(out["count"], 0)):
        raw = reader.qbytearray()
        record = Reader(raw)
        entry = {"length": len(raw), "id": record.i32(), "type": record.i32()}
        entry.update(decode_body(entry["type"], record))
        out["records"].append(entry)
    out["trailing"] = len(data) - reader.pos
    return out


def qstring(text):
    if text is None:
        return struct.pack(">I", 0xFFFFFFFF)
    raw = text.encode("utf-16-be")
    return struct.pack(">I", len(raw)) + raw


def encode_tail(record, timed=True, croppable=True):
    out = b""
    if timed:
        out += struct.pack(">q", record.get("duration", 0))
    out += qstring(record.get("name", ""))
    if croppable:
        crop = record.get("crop")
        if crop is None:
            out += b"\x00"
        else:
            out += b"\x01" + struct.pack(">dddd", *crop)
    return out


def encode_record(record):
    if "raw" in record:
        return bytes.fromhex(record["raw"])
    kind = record["type"]
    out = struct.pack(">ii", record["id"], kind)
    if kind == 1:
        out += struct.pack(">bHHHHH", *record["color"]) + encode_tail(record, croppable=False)
    elif kind == 2:
        out += encode_tail(record)
    elif kind == 3:
        out += qstring(record["file"]) + encode_tail(record)
    else:
        raise ValueError("no encoder for kind %d" % kind)
    return out


def encode(spec):
    records = [encode_record(r) for r in spec["records"]]
    out = struct.pack(">bii", spec["version"], spec["duration"], spec.get("count", len(records)))
    for record in records:
        out += struct.pack(">I", len(record)) + record
    return out


def main(argv):
    if len(argv) == 3 and argv[1] == "decode":
        with open(argv[2], "rb") as f:
            print(json.dumps(decode(f.read()), sort_keys=True))
        return 0
    if len(argv) == 4 and argv[1] == "encode":
        with open(argv[2]) as f:
            spec = json.load(f)
        with open(argv[3], "wb") as f:
            f.write(encode(spec))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
