#!/usr/bin/python3
"""A webrtcbin peer for vz_p2p_transport_bench: either end of the Python pair, or the far end of our plug-in; and
for vz_phone_link_bench the receiver beside the program and the reader of its virtual camera.

It talks to the bench over its standard input and output, one JSON object a line:
  in:  {"sdp": {"type": "offer"|"answer", "sdp": text}}      the other end's description
       {"candidate": {"index": n, "candidate": text}}         one of the other end's candidates
       {"start": seconds}                                      (--send) send pictures and sound for that long
  out: {"ready": true}, {"sdp": {...}}, {"candidate": {...}}, {"ice": state}
       {"incoming": {"media": "video"|"audio", "codec": name}}   (--receive) each stream that arrives
       {"video": {"counter": n, "at": ns}}                     (--receive) each decoded picture's counter, and
                                                               the CLOCK_MONOTONIC time it came out of the decoder
       {"done": {"sent": [[counter, ns], ...]}}                (--send) once the run is over: the time each
                                                               picture went into the pipeline
With --send it makes an offer that sends H.264 (x264, constrained baseline) and Opus and receives nothing, the
same elements and settings as our plug-in's sending side: 1280x720 BGRA pictures at 30 a second whose top row of
blocks spells a frame counter, and 16-bit stereo 44.1 kHz sound in blocks of 882 samples every 20 ms. With
--receive it answers an offer, decodes what comes and reads each picture's counter. --variable-rate (with --send)
announces the pictures at a variable frame rate (framerate=0/1), as the plug-in's appsrc does, instead of 30/1. The picture pattern and its
reader are the tests' WebRTC peer's (tests/support/webrtc_peer.py). With --camera NODE it is no WebRTC peer but an
application reading the PipeWire camera node NODE through pipewiresrc (BGRA), and tells each new counter's arrival as
--receive does.
"""

import importlib.util
import json
import math
import os
import sys
import threading
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstWebRTC", "1.0")
gi.require_version("GstSdp", "1.0")
from gi.repository import GLib, Gst, GstSdp, GstWebRTC  # noqa: E402

import numpy  # noqa: E402


def load_test_peer():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support", "webrtc_peer.py")
    spec = importlib.util.spec_from_file_location("webrtc_peer", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


test_peer = load_test_peer()
WIDTH, HEIGHT, FPS = test_peer.WIDTH, test_peer.HEIGHT, test_peer.FPS
RATE = 44100
AUDIO_BLOCK = 882
SENDER = (
    "webrtcbin name=webrtc bundle-policy=max-bundle "
    "appsrc name=video is-live=true format=time do-timestamp=true "
    "caps=video/x-raw,format=BGRA,width=%d,height=%d,framerate=%s ! videoconvert ! queue ! "
    "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=30 bitrate=2500 ! "
    "video/x-h264,profile=constrained-baseline ! "
    "rtph264pay config-interval=-1 pt=102 aggregate-mode=zero-latency ! "
    "application/x-rtp,media=video,encoding-name=H264,payload=102 ! webrtc.sink_0 "
    "appsrc name=audio is-live=true format=time do-timestamp=true "
    "caps=audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=%d ! audioconvert ! audioresample ! queue ! "
    "opusenc ! rtpopuspay pt=111 ! application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! webrtc.sink_1"
    % (WIDTH, HEIGHT, "%s", RATE))
CODECS = ("application/x-rtp,media=video,encoding-name=H264,payload=102,clock-rate=90000,"
          "packetization-mode=(string)1,profile-level-id=(string)42c01f",
          "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,encoding-params=(string)2")


def emit(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class CameraReader:
    """pipewiresrc on a camera node, each picture's counter read as the receiver reads it."""

    def __init__(self, node):
        self.pipeline = Gst.parse_launch(
            "pipewiresrc target-object=%s ! videoconvert ! video/x-raw,format=BGRA ! "
            "appsink name=sink emit-signals=true sync=false" % node)
        self.pipeline.get_by_name("sink").connect("new-sample", lambda sink: Peer.on_picture(self, sink))
        self.pipeline.get_bus().add_signal_watch()
        self.pipeline.get_bus().connect("message::error", lambda bus, message: Peer.on_error(self, bus, message))
        self.seen = set()
        self.pipeline.set_state(Gst.State.PLAYING)

    def on_line(self, line):
        pass


class Peer:
    def __init__(self, sends, variable_rate):
        self.sends = sends
        if sends:
            self.pipeline = Gst.parse_launch(SENDER % ("0/1" if variable_rate else "%d/1" % FPS))
            self.video = self.pipeline.get_by_name("video")
            self.audio = self.pipeline.get_by_name("audio")
        else:
            self.pipeline = Gst.Pipeline.new("receiver")
            webrtc = Gst.ElementFactory.make("webrtcbin", "webrtc")
            webrtc.set_property("bundle-policy", GstWebRTC.WebRTCBundlePolicy.MAX_BUNDLE)
            self.pipeline.add(webrtc)
        self.webrtc = self.pipeline.get_by_name("webrtc")
        self.webrtc.connect("on-negotiation-needed", self.on_negotiation_needed)
        self.webrtc.connect("on-ice-candidate", self.on_ice_candidate)
        self.webrtc.connect("notify::ice-connection-state", self.on_ice_state)
        self.webrtc.connect("pad-added", self.on_incoming_pad)
        self.pipeline.get_bus().add_signal_watch()
        self.pipeline.get_bus().connect("message::error", self.on_error)
        if sends:
            # The codecs named up front, so that the offer is made before the first picture and sound arrive.
            for index, caps in enumerate(CODECS):
                transceiver = self.webrtc.emit("get-transceiver", index)
                transceiver.set_property("direction", GstWebRTC.WebRTCRTPTransceiverDirection.SENDONLY)
                transceiver.set_property("codec-preferences", Gst.Caps.from_string(caps))
        self.pipeline.set_state(Gst.State.PLAYING)
        self.seen = set()

    def on_error(self, bus, message):
        error, debug = message.parse_error()
        sys.stderr.write("p2p peer pipeline error: %s (%s)\n" % (error.message, debug))

    def on_negotiation_needed(self, element):
        if self.sends:
            promise = Gst.Promise.new_with_change_func(self.on_described, "offer")
            element.emit("create-offer", None, promise)

    def on_described(self, promise, kind):
        promise.wait()
        reply = promise.get_reply()
        description = reply.get_value(kind) if reply and reply.has_field(kind) else None
        if description is None:
            sys.stderr.write("p2p peer: no %s: %s\n" % (kind, reply.to_string() if reply else "no reply"))
            return
        self.webrtc.emit("set-local-description", description, None)
        emit({"sdp": {"type": kind, "sdp": description.sdp.as_text()}})

    def on_ice_candidate(self, element, index, candidate):
        emit({"candidate": {"index": index, "candidate": candidate}})

    def on_ice_state(self, element, spec):
        emit({"ice": element.get_property("ice-connection-state").value_nick})

    # Sending: pictures at exact thirtieths of a second and sound every 20 ms, on one thread, paced on the
    # monotonic clock like the bench's own sending loop.
    def send(self, seconds):
        tone = numpy.round(12000 * numpy.sin(2 * math.pi * 1000.0 * numpy.arange(RATE) / RATE)).astype(numpy.int16)
        stereo = numpy.repeat(tone, 2)
        sent = []
        start = time.monotonic()
        pictures = int(seconds * FPS)
        blocks = int(seconds * RATE / AUDIO_BLOCK)
        picture = block = 0
        while picture < pictures or block < blocks:
            picture_due = start + picture / FPS if picture < pictures else math.inf
            block_due = start + block * AUDIO_BLOCK / RATE if block < blocks else math.inf
            due = min(picture_due, block_due)
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            if picture_due <= block_due:
                data = test_peer.counter_picture(picture).tobytes()
                sent.append([picture, now_ns()])
                self.video.emit("push-buffer", Gst.Buffer.new_wrapped(data))
                picture += 1
            else:
                offset = (block * AUDIO_BLOCK) % RATE
                samples = numpy.take(stereo, range(2 * offset, 2 * (offset + AUDIO_BLOCK)), mode="wrap")
                self.audio.emit("push-buffer", Gst.Buffer.new_wrapped(samples.tobytes()))
                block += 1
        emit({"done": {"sent": sent}})

    def on_incoming_pad(self, element, pad):
        if pad.get_direction() != Gst.PadDirection.SRC:
            return
        structure = (pad.get_current_caps() or pad.query_caps(None)).get_structure(0)
        emit({"incoming": {"media": structure.get_string("media"), "codec": structure.get_string("encoding-name")}})
        decoder = Gst.ElementFactory.make("decodebin")
        decoder.connect("pad-added", self.on_decoded_pad)
        self.pipeline.add(decoder)
        decoder.sync_state_with_parent()
        pad.link(decoder.get_static_pad("sink"))

    def on_decoded_pad(self, decoder, pad):
        caps = pad.get_current_caps() or pad.query_caps(None)
        name = caps.get_structure(0).get_name()
        if name.startswith("video/"):
            chain = "videoconvert ! video/x-raw,format=BGRA ! appsink name=sink emit-signals=true sync=false"
            bin_ = Gst.parse_bin_from_description(chain, True)
            bin_.get_by_name("sink").connect("new-sample", self.on_picture)
        elif name.startswith("audio/"):
            bin_ = Gst.parse_bin_from_description("fakesink sync=false", True)
        else:
            return
        self.pipeline.add(bin_)
        bin_.sync_state_with_parent()
        pad.link(bin_.get_static_pad("sink"))

    def on_picture(self, sink):
        sample = sink.emit("pull-sample")
        at = now_ns()
        structure = sample.get_caps().get_structure(0)
        width, height = structure.get_value("width"), structure.get_value("height")
        buffer = sample.get_buffer()
        ok, mapped = buffer.map(Gst.MapFlags.READ)
        if ok:
            stride = len(mapped.data) // height
            rows = numpy.frombuffer(mapped.data, dtype=numpy.uint8).reshape(height, stride)
            counter = test_peer.read_counter(rows[:, :width * 4].reshape(height, width, 4))
            buffer.unmap(mapped)
            if counter not in self.seen:
                self.seen.add(counter)
                emit({"video": {"counter": counter, "at": at}})
        return Gst.FlowReturn.OK

    def on_line(self, line):
        message = json.loads(line)
        if "sdp" in message:
            kind = message["sdp"]["type"]
            ok, sdp = GstSdp.SDPMessage.new_from_text(message["sdp"]["sdp"])
            sdp_type = GstWebRTC.WebRTCSDPType.OFFER if kind == "offer" else GstWebRTC.WebRTCSDPType.ANSWER
            description = GstWebRTC.WebRTCSessionDescription.new(sdp_type, sdp)
            promise = Gst.Promise.new()
            self.webrtc.emit("set-remote-description", description, promise)
            promise.interrupt()
            if kind == "offer":
                promise = Gst.Promise.new_with_change_func(self.on_described, "answer")
                self.webrtc.emit("create-answer", None, promise)
        elif "candidate" in message:
            self.webrtc.emit("add-ice-candidate", message["candidate"]["index"], message["candidate"]["candidate"])
        elif "start" in message and self.sends:
            threading.Thread(target=self.send, args=(float(message["start"]),), daemon=True).start()


def main():
    Gst.init(None)
    if "--camera" in sys.argv[1:-1]:
        peer = CameraReader(sys.argv[sys.argv.index("--camera") + 1])
    else:
        peer = Peer("--send" in sys.argv[1:], "--variable-rate" in sys.argv[1:])
    loop = GLib.MainLoop()

    def on_input(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        if line.strip():
            peer.on_line(line)
        return True

    channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    emit({"ready": True})
    loop.run()
    peer.pipeline.set_state(Gst.State.NULL)


if __name__ == "__main__":
    main()
