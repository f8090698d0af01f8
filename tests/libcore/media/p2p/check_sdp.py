#!/usr/bin/env python3
"""Checks a rewritten session description against its original with GStreamer's SDP parser.

Usage: check_sdp.py ORIGINAL REWRITTEN CODEC

Passes (exit 0, "ok") when the rewritten text parses; has the same sections with the same payload types, each once;
its video section lists the payload type that section maps to CODEC first and the others in their original order
(all in the original order when the section has no such codec); and every other line, line end included, is the
original's. Otherwise prints what differs and exits 1.
"""

import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstSdp", "1.0")
from gi.repository import Gst, GstSdp  # noqa: E402


def parse(text):
    result, message = GstSdp.SDPMessage.new_from_text(text)
    if result != GstSdp.SDPResult.OK:
        raise SystemExit("does not parse: %s" % result)
    return message


def formats(media):
    return [media.get_format(i) for i in range(media.formats_len())]


def codec_payload(media, codec):
    for i in range(media.attributes_len()):
        attribute = media.get_attribute(i)
        if attribute.key == "rtpmap":
            payload, _, mapping = attribute.value.partition(" ")
            if mapping.startswith(codec + "/"):
                return payload
    return None


def main():
    original_bytes = open(sys.argv[1], "rb").read()
    rewritten_bytes = open(sys.argv[2], "rb").read()
    codec = sys.argv[3]
    before = parse(original_bytes.decode("utf-8"))
    after = parse(rewritten_bytes.decode("utf-8"))
    if before.medias_len() != after.medias_len():
        raise SystemExit("%d sections, not %d" % (after.medias_len(), before.medias_len()))
    video_seen = False
    for i in range(before.medias_len()):
        old, new = before.get_media(i), after.get_media(i)
        if old.get_media() != new.get_media():
            raise SystemExit("section %d is %s, not %s" % (i, new.get_media(), old.get_media()))
        old_formats, new_formats = formats(old), formats(new)
        if len(set(new_formats)) != len(new_formats):
            raise SystemExit("section %d lists a payload type twice: %s" % (i, new_formats))
        expected = old_formats
        if old.get_media() == "video" and not video_seen:
            video_seen = True
            payload = codec_payload(old, codec)
            if payload is not None and payload in old_formats:
                expected = [payload] + [f for f in old_formats if f != payload]
        if new_formats != expected:
            raise SystemExit("section %d lists %s, not %s" % (i, new_formats, expected))

    # Line by line, line ends kept: only the first m=video line may differ.
    old_lines = original_bytes.split(b"\n")
    new_lines = rewritten_bytes.split(b"\n")
    old_lines = [line for line in old_lines if line]
    new_lines = [line for line in new_lines if line]
    if len(old_lines) != len(new_lines):
        raise SystemExit("%d lines, not %d" % (len(new_lines), len(old_lines)))
    first_video = next((i for i, line in enumerate(old_lines) if line.startswith(b"m=video")), -1)
    for i, (old, new) in enumerate(zip(old_lines, new_lines)):
        if old.endswith(b"\r") != new.endswith(b"\r"):
            raise SystemExit("line %d lost or gained its carriage return" % i)
        if i != first_video and old != new:
            raise SystemExit("line %d changed: %r" % (i, new))
    if not rewritten_bytes.endswith(b"\n"):
        raise SystemExit("no line feed at the end")
    print("ok")
    return 0


if __name__ == "__main__":
    Gst.init(None)
    sys.exit(main())
