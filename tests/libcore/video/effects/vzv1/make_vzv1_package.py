#!/usr/bin/env python3
"""Writes a vzv1 package, or a signed file of any body, for the tests of the vzv1 reader.

Usage: make_vzv1_package.py OUT --signing-key PEM [options] [NAME=FILE ...]

A package is laid out as the reader expects it: a ZIP archive of the members (deflated, in the order given), padding
of random bytes, an 8-byte trailer (the pad count as 32-bit little-endian, then 4 random bytes), all enciphered with
Blowfish-CBC under --blowfish-key (48 hex digits, a zero vector) through OpenSSL's legacy provider; then a reserved
block of 128 random bytes; then `openssl dgst -sha256 -sign PEM` over everything before it.

  --blowfish-key HEX    the key of the build
  --body FILE           sign FILE's bytes as they are, without archive, cipher or reserved block
  --raw FILE            encipher FILE's bytes in place of the ZIP archive
  --align               give the archive a comment that makes its length a whole number of blocks
  --padding N           real padding bytes (default: 8 minus the archive's length modulo 8, so 1 to 8)
  --claimed-pad N       the count the trailer holds (default: the real padding)
  --zeros NAME=SIZE     a member of SIZE zero bytes, deflated (added after the NAME=FILE members)
  --understate NAME     declare that member as 1 MiB in its local and directory headers, whatever it holds
"""

import argparse
import io
import os
import struct
import subprocess
import sys
import warnings
import zipfile

warnings.simplefilter("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402


def understate(archive, name):
    data = bytearray(archive)
    encoded = name.encode()
    # Directory records: signature, then the uncompressed size at offset 24, the name length at 28, the local
    # header's offset at 42 and the name at 46.
    position = 0
    while True:
        position = data.find(b"PK\x01\x02", position)
        if position < 0:
            raise SystemExit("no directory record for " + name)
        name_length = struct.unpack_from("<H", data, position + 28)[0]
        if bytes(data[position + 46:position + 46 + name_length]) == encoded:
            break
        position += 4
    struct.pack_into("<I", data, position + 24, 1 << 20)
    local = struct.unpack_from("<I", data, position + 42)[0]
    struct.pack_into("<I", data, local + 22, 1 << 20)
    return bytes(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--signing-key", required=True)
    parser.add_argument("--blowfish-key")
    parser.add_argument("--body")
    parser.add_argument("--raw")
    parser.add_argument("--align", action="store_true")
    parser.add_argument("--padding", type=int)
    parser.add_argument("--claimed-pad", type=int)
    parser.add_argument("--zeros", action="append", default=[])
    parser.add_argument("--understate", action="append", default=[])
    parser.add_argument("members", nargs="*")
    options = parser.parse_intermixed_args()

    if options.body is not None:
        with open(options.body, "rb") as f:
            body = f.read()
    else:
        if options.raw is not None:
            with open(options.raw, "rb") as f:
                archive = f.read()
        else:
            buffer = io.BytesIO()
            with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
                for member in options.members:
                    name, path = member.split("=", 1)
                    with open(path, "rb") as f:
                        z.writestr(name, f.read())
                for member in options.zeros:
                    name, size = member.split("=", 1)
                    z.writestr(name, bytes(int(size)))
            archive = buffer.getvalue()
            if options.align and len(archive) % 8:
                # The comment's length sits in the last two bytes of the end record.
                extra = 8 - len(archive) % 8
                archive = archive[:-2] + struct.pack("<H", extra) + b"c" * extra
            for name in options.understate:
                archive = understate(archive, name)
        padding = options.padding if options.padding is not None else 8 - len(archive) % 8
        claimed = options.claimed_pad if options.claimed_pad is not None else padding
        plain = archive + os.urandom(padding) + struct.pack("<I", claimed) + os.urandom(4)
        if len(plain) % 8:
            raise SystemExit("the padding does not make whole blocks")
        key = bytes.fromhex(options.blowfish_key)
        encryptor = Cipher(algorithms.Blowfish(key), modes.CBC(bytes(8))).encryptor()
        body = encryptor.update(plain) + encryptor.finalize() + os.urandom(128)

    signature = subprocess.run(["openssl", "dgst", "-sha256", "-sign", options.signing_key], input=body,
                               stdout=subprocess.PIPE, check=True).stdout
    if len(signature) != 256:
        raise SystemExit("the signature is not 256 bytes")
    with open(options.out, "wb") as f:
        f.write(body + signature)


if __name__ == "__main__":
    main()
