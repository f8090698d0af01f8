#!/usr/bin/env python3
"""Writes crafted ZIP archives into FOLDER, for the tests of the ZIP reader and the files downloader.

Usage: hostile_zips.py FOLDER

  bad-crc.zip          a good stored entry, then a stored one with one byte of its data flipped
  damaged-deflate.zip  a good entry, then a deflated one whose data no longer inflates
  zip64.zip            100,000 empty entries: Python writes the ZIP64 end records on its own (a good archive)
  zip64-too-many.zip   ZIP64 end records counting 262,145 entries, one more than the reader takes
  zip64-hidden.zip     three entries, ZIP64 end records counting two
  zip64-disagree.zip   ZIP64 end records counting three entries where the classic end record counts two
  zip64-split.zip      a ZIP64 locator that says the archive spans two disks
  zip64-gap.zip        bytes between the ZIP64 end record and its locator
  zip64-no-extra.zip   a directory record whose size holds the ZIP64 escape, without the ZIP64 extra field
  zip64-huge.zip       a ZIP64 extra field declaring an entry of 2^63 bytes
  zip64-overlap.zip    like overlap.zip, with the local header's offset given by ZIP64 extra fields
  hidden-record.zip    three entries, the end record counting two
  undersized.zip       200 MB of zeros, deflated, declared as 1 MiB (no more than the ratio floor)
  bomb.zip             200 MB of zeros, deflated, declared as it is
  overlap.zip          5,000 directory records of 1 MiB each, all pointing at one local entry
  large-declared.zip   8 MB of random bytes, deflated, declared as 1.2 GiB
  large-total.zip      nine small stored entries, each declared as 1 GiB
  good.zip             a folder, stored, deflated and empty entries
  many-small.zip       1,400 entries of 1,000,000 zeros each (under the ratio floor), deflated about 1,000 to 1:
                       1.4 GB from 1.4 MB
  near-ratio.zip       60 entries of 2 MiB, each deflated just under the entry ratio of 200: 120 MiB from 0.7 MB
  overrun.zip          a stored first.txt, then deep/zeros.bin: 50 MB of zeros, deflated, declared as 1 MiB
"""

import io
import os
import struct
import sys
import time
import zipfile
import zlib

LOCAL = struct.Struct("<IHHHHHIIIHH")
CENTRAL = struct.Struct("<IHHHHHHIIIHHHHHII")
END = struct.Struct("<IHHHHIIH")
END64 = struct.Struct("<IQHHIIQQQQ")
LOCATOR64 = struct.Struct("<IIQI")


def end_record(data):
    at = data.rfind(b"PK\x05\x06")
    return at, list(END.unpack_from(data, at))


def central_records(data):
    """Offsets of the directory's records, in order."""
    _, end = end_record(data)
    pos, found = end[6], []
    for _ in range(end[4]):
        fields = CENTRAL.unpack_from(data, pos)
        found.append(pos)
        pos += CENTRAL.size + fields[10] + fields[11] + fields[12]
    return found


def data_start(data, local_offset):
    fields = LOCAL.unpack_from(data, local_offset)
    return local_offset + LOCAL.size + fields[9] + fields[10]


def declare_size(data, size):
    """Sets the inflated size of every entry, in its local header and its directory record."""
    data = bytearray(data)
    for record in central_records(data):
        struct.pack_into("<I", data, record + 24, size)
        local = struct.unpack_from("<I", data, record + 42)[0]
        struct.pack_into("<I", data, local + 22, size)
    return bytes(data)


def with_zip64_end(data, count=None, classic_count=None, disks=1, gap=b""):
    """The archive with ZIP64 end records in front of its end record, which then holds the escapes (or
    classic_count). count: what the ZIP64 end record counts, by default the entries there are; gap: bytes between
    the ZIP64 end record and its locator that the record's length does not cover."""
    at, end = end_record(data)
    entries, size, offset = end[4], end[5], end[6]
    count = entries if count is None else count
    record = END64.pack(0x06064B50, END64.size - 12, 45, 45, 0, 0, count, count, size, offset) + gap
    locator = LOCATOR64.pack(0x07064B50, 0, at, disks)
    classic = 0xFFFF if classic_count is None else classic_count
    return data[:at] + record + locator + END.pack(0x06054B50, 0, 0, classic, classic, 0xFFFFFFFF, 0xFFFFFFFF, 0)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def archive(path, entries, method):
    with zipfile.ZipFile(path, "w", method) as z:
        for name, contents in entries:
            z.writestr(name, contents)
    with open(path, "rb") as f:
        return f.read()


def crafted(folder, name, members):
    """Writes and returns an archive of (entry name, inflated bytes, deflated bytes, declared size) without zipfile's
    help, so that hundreds of entries may share one deflated body while each has its own header and data."""
    body, directory = bytearray(), bytearray()
    # Entries that share their bytes share their checksum: many-small.zip would otherwise sum 1.4 GB.
    crcs = {}
    for entry, plain, packed, declared in members:
        if id(plain) not in crcs:
            crcs[id(plain)] = zlib.crc32(plain)
        crc = crcs[id(plain)]
        offset = len(body)
        body += LOCAL.pack(0x04034B50, 20, 0, 8, 0, 0, crc, len(packed), declared, len(entry), 0) + entry + packed
        directory += CENTRAL.pack(0x02014B50, 20, 20, 0, 8, 0, 0, crc, len(packed), declared, len(entry), 0, 0, 0,
                                  0, 0, offset) + entry
    count = len(members)
    data = bytes(body + directory + END.pack(0x06054B50, 0, 0, count, count, len(directory), len(body), 0))
    write(folder, name, data)
    return data


def deflate(plain):
    kernel = zlib.compressobj(9, zlib.DEFLATED, -15)
    return kernel.compress(plain) + kernel.flush()


def deflate_zeros(size, chunk=1 << 20):
    """SIZE zeros deflated about 1,000 to 1, as deflate() would, without deflating hundreds of megabytes: each chunk
    is deflated on its own and ends on a byte boundary (a full flush), so one chunk's deflated bytes repeat, and an
    empty last block ends the stream."""
    def piece(n):
        kernel = zlib.compressobj(9, zlib.DEFLATED, -15)
        return kernel.compress(bytes(n)) + kernel.flush(zlib.Z_FULL_FLUSH)
    whole, rest = divmod(size, chunk)
    return piece(chunk) * whole + (piece(rest) if rest else b"") + zlib.compressobj(9, zlib.DEFLATED, -15).flush()


def main(folder):
    tmp = os.path.join(folder, "building.zip")

    data = bytearray(archive(tmp, [("first.txt", b"first entry"), ("data.bin", bytes(range(256)) * 16)],
                             zipfile.ZIP_STORED))
    second = central_records(data)[1]
    data[data_start(data, struct.unpack_from("<I", data, second + 42)[0]) + 100] ^= 0x01
    write(folder, "bad-crc.zip", data)

    data = bytearray(archive(tmp, [("first.txt", b"first entry"), ("text.txt", b"compressible text " * 2000)],
                             zipfile.ZIP_DEFLATED))
    second = central_records(data)[1]
    start = data_start(data, struct.unpack_from("<I", data, second + 42)[0])
    data[start:start + 40] = b"\xff" * 40
    write(folder, "damaged-deflate.zip", data)

    # Built in memory, every entry with the one time stamp. An empty entry is its local header alone: zipfile makes
    # each header and, at the close, the directory and the ZIP64 end records, the same bytes writestr() gives, without
    # writestr's opening, writing and rewriting of each entry, which took most of the script's time.
    buffer = io.BytesIO()
    stamp = time.localtime()[:6]
    with zipfile.ZipFile(buffer, "w") as z:
        for i in range(100000):
            entry = zipfile.ZipInfo("f%06d" % i, stamp)
            entry.external_attr = 0o600 << 16  # as writestr gives an entry it names itself
            entry.file_size = entry.compress_size = entry.CRC = 0
            entry.header_offset = buffer.tell()
            buffer.write(entry.FileHeader(False))
            z.filelist.append(entry)
            z.NameToInfo[entry.filename] = entry
        z.start_dir = buffer.tell()
        z._didModify = True
    write(folder, "zip64.zip", buffer.getvalue())

    three = archive(tmp, [("a.txt", b"a"), ("b.txt", b"b"), ("c.txt", b"c")], zipfile.ZIP_STORED)
    write(folder, "zip64-too-many.zip", with_zip64_end(three, count=262145))
    write(folder, "zip64-hidden.zip", with_zip64_end(three, count=2))
    write(folder, "zip64-disagree.zip", with_zip64_end(three, classic_count=2))
    write(folder, "zip64-split.zip", with_zip64_end(three, disks=2))
    write(folder, "zip64-gap.zip", with_zip64_end(three, gap=b"\0" * 16))

    def with_zip64_size(data, record_index, size=None):
        """The archive with the escape in one directory record's inflated size, and the size itself in a ZIP64 extra
        field; without a size, the escape stands alone."""
        data = bytearray(data)
        record = central_records(data)[record_index]
        fields = list(CENTRAL.unpack_from(data, record))
        name = data[record + CENTRAL.size:record + CENTRAL.size + fields[10]]
        old_length = CENTRAL.size + fields[10] + fields[11] + fields[12]
        extra = b"" if size is None else struct.pack("<HHQ", 1, 8, size)
        fields[9], fields[11] = 0xFFFFFFFF, len(extra)
        new = CENTRAL.pack(*fields) + name + extra
        data[record:record + old_length] = new
        at, end = end_record(data)
        struct.pack_into("<I", data, at + 12, end[5] + len(new) - old_length)
        return bytes(data)

    write(folder, "zip64-no-extra.zip", with_zip64_size(three, 1))
    write(folder, "zip64-huge.zip", with_zip64_size(three, 1, size=1 << 63))

    data = bytearray(archive(tmp, [("a.txt", b"a"), ("b.txt", b"b"), ("c.txt", b"c")], zipfile.ZIP_STORED))
    at, end = end_record(data)
    struct.pack_into("<HH", data, at + 8, 2, 2)
    write(folder, "hidden-record.zip", data)

    zeros = bytes(200 * 1000 * 1000)
    bomb = crafted(folder, "bomb.zip", [(b"zeros.bin", zeros, deflate_zeros(len(zeros)), len(zeros))])
    write(folder, "undersized.zip", declare_size(bomb, 1 << 20))

    kernel = zlib.compressobj(9, zlib.DEFLATED, -15)
    plain = bytes(1 << 20)
    packed = kernel.compress(plain) + kernel.flush()
    crc = zlib.crc32(plain)
    local = LOCAL.pack(0x04034B50, 20, 0, 8, 0, 0, crc, len(packed), len(plain), 1, 0) + b"k" + packed
    directory = bytearray()
    count = 5000
    for i in range(count):
        name = b"o%05d" % i
        directory += CENTRAL.pack(0x02014B50, 20, 20, 0, 8, 0, 0, crc, len(packed), len(plain), len(name), 0, 0, 0,
                                  0, 0, 0) + name
    write(folder, "overlap.zip",
          local + directory + END.pack(0x06054B50, 0, 0, count, count, len(directory), len(local), 0))
    extra = struct.pack("<HHQ", 1, 8, 0)
    directory = bytearray()
    for i in range(count):
        name = b"o%05d" % i
        directory += CENTRAL.pack(0x02014B50, 45, 45, 0, 8, 0, 0, crc, len(packed), len(plain), len(name),
                                  len(extra), 0, 0, 0, 0, 0xFFFFFFFF) + name + extra
    write(folder, "zip64-overlap.zip", with_zip64_end(
        local + directory + END.pack(0x06054B50, 0, 0, count, count, len(directory), len(local), 0)))

    large = archive(tmp, [("big.bin", os.urandom(8 * 1000 * 1000))], zipfile.ZIP_DEFLATED)
    write(folder, "large-declared.zip", declare_size(large, 1200 * 1024 * 1024))

    small = archive(tmp, [("part%d.bin" % i, b"p") for i in range(9)], zipfile.ZIP_STORED)
    write(folder, "large-total.zip", declare_size(small, 1 << 30))

    plain = bytes(1000 * 1000)
    packed = deflate(plain)
    crafted(folder, "many-small.zip", [(b"s%04d.bin" % i, plain, packed, len(plain)) for i in range(1400)])

    # Random bytes in front of the zeros set the ratio, chosen to stay just under the entry bound of 200.
    size = 2 << 20
    head = size // 190 - len(deflate(bytes(size)))
    plain = os.urandom(head) + bytes(size - head)
    packed = deflate(plain)
    assert 160 < len(plain) / len(packed) < 200, len(plain) / len(packed)
    crafted(folder, "near-ratio.zip", [(b"n%02d.bin" % i, plain, packed, len(plain)) for i in range(60)])

    zeros = bytes(50 * 1000 * 1000)
    crafted(folder, "overrun.zip", [(b"first.txt", b"first entry", deflate(b"first entry"), 11),
                                    (b"deep/zeros.bin", zeros, deflate_zeros(len(zeros)), 1 << 20)])

    with zipfile.ZipFile(os.path.join(folder, "good.zip"), "w") as z:
        z.writestr("docs/", b"")
        z.writestr(zipfile.ZipInfo("stored.bin"), os.urandom(70000))
        z.writestr("deflated.txt", b"a line that compresses\n" * 3000, zipfile.ZIP_DEFLATED)
        z.writestr("empty.txt", b"")
        z.writestr("empty-deflated.txt", b"", zipfile.ZIP_DEFLATED)
    os.remove(tmp)


if __name__ == "__main__":
    main(sys.argv[1])
