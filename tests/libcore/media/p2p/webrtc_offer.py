#!/usr/bin/env python3
"""Writes real offers of GStreamer's webrtcbin into FOLDER, one NAME.sdp per kind below, as webrtcbin gives them.

Usage: webrtc_offer.py FOLDER

Each offer holds an Opus audio section and a video section whose payload types come in the order listed; the
sections come in the order listed too.
"""

import os
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstWebRTC", "1.0")
from gi.repository import Gst, GstWebRTC  # noqa: E402

CODECS = {
    "VP8": "encoding-name=VP8,clock-rate=90000",
    "VP9": "encoding-name=VP9,clock-rate=90000",
    "H264": "encoding-name=H264,clock-rate=90000,packetization-mode=(string)1,profile-level-id=(string)42e01f",
}
AUDIO = "application/x-rtp,media=audio,encoding-name=OPUS,clock-rate=48000,payload=111"

# name: (sections in order, the video codecs with their payload types in order)
OFFERS = {
    "h264-middle": (["audio", "video"], [("VP8", 96), ("H264", 102), ("VP9", 98)]),
    "h264-last": (["audio", "video"], [("VP8", 96), ("VP9", 98), ("H264", 102)]),
    "h264-first": (["audio", "video"], [("H264", 100), ("VP8", 96)]),
    "video-first": (["video", "audio"], [("VP9", 98), ("VP8", 96), ("H264", 127)]),
    "no-h264": (["audio", "video"], [("VP8", 96), ("VP9", 98)]),
}


def offer(sections, codecs):
    pipeline = Gst.Pipeline.new(None)
    webrtc = Gst.ElementFactory.make("webrtcbin", None)
    pipeline.add(webrtc)
    video = ";".join("application/x-rtp,media=video,payload=%d,%s" % (pt, CODECS[name]) for name, pt in codecs)
    direction = GstWebRTC.WebRTCRTPTransceiverDirection.SENDRECV
    for section in sections:
        caps = video if section == "video" else AUDIO
        webrtc.emit("add-transceiver", direction, Gst.Caps.from_string(caps))
    pipeline.set_state(Gst.State.READY)
    promise = Gst.Promise.new()
    webrtc.emit("create-offer", None, promise)
    promise.wait()
    # The reply is held while its value is read: a structure read off a temporary is freed under it.
    reply = promise.get_reply()
    text = reply.get_value("offer").sdp.as_text()
    pipeline.set_state(Gst.State.NULL)
    return text


def main():
    folder = sys.argv[1]
    Gst.init(None)
    for name, (sections, codecs) in OFFERS.items():
        with open(os.path.join(folder, name + ".sdp"), "wb") as f:
            f.write(offer(sections, codecs).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
