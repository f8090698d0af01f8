"""Writes vze containers from a JSON description read on standard input, with Python's struct module alone.

The description is a list of files to write; each one is an object:
  path          where to write the container
  key           the 13-character key of the enciphered header block
  magic, tag    the first 8 bytes (hex), by default "VZE-" and "VZ\\0\\0"
  version, type header integers
  name, category, author   header texts (UTF-16); a text given as {"fill": n, "char": c} is n characters long
  created       seconds since 1970 (UTC)
  thumbnail     base64 of the picture bytes, appended after the tree
  thumbnail_offset, thumbnail_length   override the header fields
  tree          the top-level chain, a list of nodes:
                  {"name": ..., "data": base64}                 a file
                  {"name": ..., "children": [...]}              a directory
                every node may override any entry field with an integer: "kind", "name_offset", "size",
                "data_offset", "child", "next"; "next_to" and "child_to" point the link at the entry of the node
                whose "id" they name
  entries       extra file entries chained after the last top-level node, all with one name and one copy of
                the data: {"count": n, "name": ..., "data": base64}
  truncate      cut the file to this many bytes
  append        base64 of bytes appended at the end
"""

import base64
import json
import struct
import sys

HEADER_SIZE = 1632
ENTRY_SIZE = 32
CIPHERED = (20, 1608)


def utf16(text):
    return text.encode("utf-16-le")


def header_text(value):
    if isinstance(value, dict):
        return value["char"] * value["fill"]
    return value


def field(text, size):
    raw = utf16(header_text(text))
    if len(raw) < size:
        raw += b"\0\0"
    return raw[:size].ljust(size, b"\0")


def build(layout):
    header = bytearray(HEADER_SIZE)
    header[0:4] = bytes.fromhex(layout["magic"]) if "magic" in layout else b"VZE-"
    header[4:8] = bytes.fromhex(layout["tag"]) if "tag" in layout else b"VZ\0\0"
    struct.pack_into("<i", header, 8, layout.get("version", 100))
    header[20:548] = field(layout.get("name", ""), 528)
    struct.pack_into("<i", header, 548, layout.get("type", 1))
    header[556:1078] = field(layout.get("category", ""), 522)
    header[1078:1608] = field(layout.get("author", ""), 530)
    struct.pack_into("<I", header, 1624, layout.get("created", 0))

    # Entries first, in depth-first order from 1632; names and data after them.
    nodes = []

    # Each node, then its children, then its next sibling: the order in which the reader meets them.
    def collect(chain):
        first = len(nodes) if chain else None
        for node in chain:
            node["_index"] = len(nodes)
            nodes.append(node)
            if "children" in node:
                node["_first_child"] = collect(node["children"])
        return first

    collect(layout.get("tree", []))
    extra = layout.get("entries")
    extra_nodes = []
    if extra:
        for i in range(extra["count"]):
            node = {"name": extra["name"], "data": extra.get("data", ""), "_shared": True}
            node["_index"] = len(nodes)
            nodes.append(node)
            extra_nodes.append(node)

    def offset_of(index):
        return HEADER_SIZE + ENTRY_SIZE * index

    ids = {node["id"]: node for node in nodes if "id" in node}
    blob = bytearray()
    base = HEADER_SIZE + ENTRY_SIZE * len(nodes)

    def place(raw):
        position = base + len(blob)
        blob.extend(raw)
        return position

    shared = {}
    for node in nodes:
        if not node.get("_shared"):
            node["_name_offset"] = place(utf16(node["name"]) + b"\0\0")
        else:
            if "name" not in shared:
                shared["name"] = place(utf16(node["name"]) + b"\0\0")
            node["_name_offset"] = shared["name"]
        if "children" not in node:
            data = base64.b64decode(node.get("data", ""))
            if node.get("_shared"):
                if "blob" not in shared:
                    shared["blob"] = place(data)
                node["_data_offset"] = shared["blob"]
            else:
                node["_data_offset"] = place(data)
            node["_size"] = len(data)

    # Sibling links: each node of a chain points to the next one of the same chain.
    def link(chain):
        for i, node in enumerate(chain):
            node["_next"] = offset_of(chain[i + 1]["_index"]) if i + 1 < len(chain) else 0
            if "children" in node:
                link(node["children"])

    link(layout.get("tree", []))
    if extra_nodes:
        tree = layout.get("tree", [])
        last = tree[-1] if tree else None
        if last is not None:
            last["_next"] = offset_of(extra_nodes[0]["_index"])
        for i, node in enumerate(extra_nodes):
            node["_next"] = offset_of(extra_nodes[i + 1]["_index"]) if i + 1 < len(extra_nodes) else 0

    entries = bytearray()
    for node in nodes:
        kind = node.get("kind", 0 if "children" in node else 1)
        child = offset_of(node["_first_child"]) if node.get("_first_child") is not None else 0
        values = {
            "name_offset": node["_name_offset"],
            "size": node.get("_size", 0),
            "data_offset": node.get("_data_offset", 0),
            "child": child,
            "next": node["_next"],
        }
        if "child_to" in node:
            values["child"] = offset_of(ids[node["child_to"]]["_index"])
        if "next_to" in node:
            values["next"] = offset_of(ids[node["next_to"]]["_index"])
        for key in values:
            if key in node:
                values[key] = node[key]
        entry = bytearray(ENTRY_SIZE)
        entry[0] = kind
        struct.pack_into("<IIIII", entry, 4, values["name_offset"], values["size"], values["data_offset"],
                         values["child"], values["next"])
        entries.extend(entry)

    thumbnail = base64.b64decode(layout.get("thumbnail", ""))
    thumbnail_offset = base + len(blob) if thumbnail else 0
    blob.extend(thumbnail)
    struct.pack_into("<I", header, 1608, layout.get("thumbnail_offset", thumbnail_offset))
    struct.pack_into("<I", header, 1612, layout.get("thumbnail_length", len(thumbnail)))

    key = layout["key"].encode("ascii")
    start, end = CIPHERED
    for i in range(end - start):
        header[start + i] = (header[start + i] + key[i % len(key)]) % 256

    data = bytes(header) + bytes(entries) + bytes(blob)
    if "truncate" in layout:
        data = data[: layout["truncate"]]
    data += base64.b64decode(layout.get("append", ""))
    return data


for layout in json.load(sys.stdin):
    with open(layout["path"], "wb") as out:
        out.write(build(layout))
