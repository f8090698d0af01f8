#!/usr/bin/python3
"""A WebRTC peer on GStreamer's webrtcbin, the far end of the peer-to-peer transport's tests.

It talks to the test over its standard input and output, one JSON object a line:
  in:  {"sdp": {"type": "offer"|"answer", "sdp": text}}      the test's description
       {"candidate": {"index": n, "candidate": text}}         one of the test's candidates
  out: {"sdp": {...}}, {"candidate": {...}}                   its own
       {"ice": state}                                         each ICE connection state ("connected", ...)
       {"video": {"width": w, "height": h, "counter": n, "colour": [r, g, b]}}
                                                              each received picture's counter and mean colour
       {"audio": {"frequency": f, "seconds": s, "level": a, "own": b}}
                                                              the received sound's frequency, once a second, with
                                                              the amplitude there and at the peer's own tone
       {"silence": {"seconds": s}}                            a second of the received sound that held nothing
       {"incoming": {"media": "video"|"audio", "codec": name}}   each stream that arrives
With --h264 it answers the test's offer and sends H.264; with --vp8-offer it makes the offer itself, with VP8
alone. Peer(..., mirror=True) also hands the same encoded pictures and sound to a second webrtcbin named "mirror"
(whose signalling its user runs), so that two receivers get one stream; on_pushed, when set, is told each picture's
counter as it goes into the pipeline. It sends 1280x720 pictures at 30 a second whose top row of blocks spells
a frame counter (16 bits, black 0, white 1, the lowest bit leftmost) and a 1 kHz sine (TONE); it reads the same
counter and the frequency of what it receives, and how loud its own tone is in it (a peer that hears itself).

Peer(..., size=(w, h), fps=n) sends pictures of another size and rate, resize() changes the size mid-stream and
clearing Peer.sending stops the pictures (the sound goes on). x264 encodes only even sizes: a picture of an odd width
or height is padded to the next even one by repeating its last column or row, so the far end decodes the picture one
pixel wider or higher with nothing of it lost (641x481 arrives as 642x482). A picture is made only while the
encoder has taken the previous ones: where it cannot keep the rate (a large size), pictures are skipped, never
queued without bound.
"""

import json
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstWebRTC", "1.0")
gi.require_version("GstSdp", "1.0")
from gi.repository import GLib, Gst, GstSdp, GstWebRTC  # noqa: E402

import numpy  # noqa: E402

WIDTH, HEIGHT, FPS = 1280, 720, 30
BITS, BLOCK = 16, 40
RATE = 44100
ENCODERS = {
    "h264": "x264enc tune=zerolatency speed-preset=ultrafast key-int-max=30 bitrate=2500 ! "
            "video/x-h264,profile=constrained-baseline ! rtph264pay config-interval=-1 pt=102 aggregate-mode=zero-latency ! "
            "application/x-rtp,media=video,encoding-name=H264,payload=102",
    "vp8": "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 target-bitrate=2500000 ! rtpvp8pay pt=96 ! "
           "application/x-rtp,media=video,encoding-name=VP8,payload=96",
}


def emit(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def counter_picture(counter, width=WIDTH, height=HEIGHT, picture=None):
    """A grey picture with the counter's blocks in its top row; into the given array of that size when there is one,
    whose grey field is kept (only the blocks are drawn again)."""
    if picture is None:
        picture = numpy.full((height, width, 4), 128, dtype=numpy.uint8)
        picture[:, :, 3] = 255
    for bit in range(BITS):
        value = 255 if (counter >> bit) & 1 else 0
        picture[0:BLOCK, bit * BLOCK:(bit + 1) * BLOCK, 0:3] = value
    return picture


def even(length):
    return length + length % 2


def encoded_picture(counter, width, height, picture=None):
    """The counter picture of that size, padded to even sizes by repeating its last column and row."""
    picture = counter_picture(counter, width, height, picture)
    if width % 2 or height % 2:
        picture = numpy.pad(picture, ((0, height % 2), (0, width % 2), (0, 0)), mode="edge")
    return picture


def raw_caps(size, fps):
    return "video/x-raw,format=BGRA,width=%d,height=%d,framerate=%d/1" % (even(size[0]), even(size[1]), fps)


def read_counter(picture):
    counter = 0
    for bit in range(BITS):
        centre = picture[BLOCK // 4:BLOCK * 3 // 4, bit * BLOCK + BLOCK // 4:bit * BLOCK + BLOCK * 3 // 4, 0:3]
        if centre.mean() > 128:
            counter |= 1 << bit
    return counter


# The frequency of the sine the peer sends (Hz).
TONE = 1000


def level_at(samples, frequency):
    """The amplitude of one frequency in 16-bit samples, full scale 1.0: the median over tenths of a second of a
    Hann-windowed single-bin DFT, so that a lost packet the decoder papered over spoils one block, not the second."""
    block = RATE // 10
    window = numpy.hanning(block)
    phase = numpy.exp(-2j * numpy.pi * frequency * numpy.arange(block) / RATE)
    levels = [2 * abs(numpy.sum(samples[start:start + block] / 32768.0 * window * phase)) / window.sum()
              for start in range(0, len(samples) - block + 1, block)]
    return float(numpy.median(levels)) if levels else 0.0


def frequency_of(samples):
    # The peak of the spectrum, refined between its neighbours.
    window = samples * numpy.hanning(len(samples))
    spectrum = numpy.abs(numpy.fft.rfft(window))
    peak = int(numpy.argmax(spectrum[1:])) + 1
    if 1 <= peak < len(spectrum) - 1:
        a, b, c = numpy.log(spectrum[peak - 1:peak + 2] + 1e-12)
        peak = peak + 0.5 * (a - c) / (a - 2 * b + c)
    return peak * RATE / len(samples)


AUDIO_CAPS = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111"


def to_webrtc(caps, index, mirror):
    """The end of an encoded branch: into webrtc's sink pad, and with a mirror also through a tee into the mirror's,
    whose queue drops rather than holds the first webrtcbin back while the mirror is not negotiated yet."""
    if not mirror:
        return " ! webrtc.sink_%d " % index
    return (" ! tee name=tee_%d ! queue ! webrtc.sink_%d tee_%d. ! queue leaky=downstream ! %s ! mirror.sink_%d "
            % (index, index, index, caps, index))


class Peer:
    def __init__(self, offers, codec, mirror=False, size=(WIDTH, HEIGHT), fps=FPS):
        self.offers = offers
        self.size, self.fps = tuple(size), fps
        # Cleared, no pictures go out (the sound goes on).
        self.sending = True
        # The picture of the current size that the counter is drawn into, made again on a resize.
        self.picture = None
        self.counter = 0
        self.sound = []
        self.sound_seconds = 0
        self.on_pushed = None
        encoder = ENCODERS[codec]
        video = ("appsrc name=video is-live=true format=time do-timestamp=true caps=%s ! videoconvert n-threads=4 ! "
                 "queue ! " % raw_caps(self.size, fps)) + encoder + to_webrtc(encoder.rsplit(" ! ", 1)[1], 0, mirror)
        audio = ("audiotestsrc is-live=true wave=sine freq=%g volume=0.5 ! audioconvert ! audioresample ! queue ! "
                 "opusenc ! rtpopuspay pt=111 ! " % TONE) + AUDIO_CAPS + to_webrtc(AUDIO_CAPS, 1, mirror)
        mirrored = "webrtcbin name=mirror bundle-policy=max-bundle " if mirror else ""
        self.pipeline = Gst.parse_launch("webrtcbin name=webrtc bundle-policy=max-bundle " + mirrored + video + audio)
        self.webrtc = self.pipeline.get_by_name("webrtc")
        self.video = self.pipeline.get_by_name("video")
        self.webrtc.connect("on-negotiation-needed", self.on_negotiation_needed)
        self.webrtc.connect("on-ice-candidate", self.on_ice_candidate)
        self.webrtc.connect("notify::ice-connection-state", self.on_ice_state)
        self.webrtc.connect("pad-added", self.on_incoming_pad)
        self.pipeline.get_bus().add_signal_watch()
        self.pipeline.get_bus().connect("message::error", self.on_error)
        self.pipeline.set_state(Gst.State.PLAYING)
        GLib.timeout_add(1000 // fps, self.push_picture)

    def on_error(self, bus, message):
        error, debug = message.parse_error()
        sys.stderr.write("peer pipeline error: %s (%s)\n" % (error.message, debug))

    def resize(self, width, height):
        """The pictures from now on are width x height (padded to even sizes)."""
        self.size = (width, height)
        self.picture = None
        self.video.set_property("caps", Gst.Caps.from_string(raw_caps(self.size, self.fps)))

    def push_picture(self):
        if not self.sending or self.video.get_property("current-level-buffers") >= 2:
            return True
        if self.picture is None:
            self.picture = counter_picture(self.counter, *self.size)
        data = encoded_picture(self.counter, *self.size, self.picture).tobytes()
        if self.on_pushed is not None:
            self.on_pushed(self.counter)
        self.counter += 1
        self.video.emit("push-buffer", Gst.Buffer.new_wrapped(data))
        return True

    def on_negotiation_needed(self, element):
        if self.offers:
            promise = Gst.Promise.new_with_change_func(self.on_described, "offer")
            element.emit("create-offer", None, promise)

    def on_described(self, promise, kind):
        promise.wait()
        reply = promise.get_reply()
        description = reply.get_value(kind) if reply and reply.has_field(kind) else None
        if description is None:
            sys.stderr.write("peer: no %s: %s\n" % (kind, reply.to_string() if reply else "no reply"))
            return
        # Out before the description is set: the candidates that setting it brings follow it, never precede it.
        emit({"sdp": {"type": kind, "sdp": description.sdp.as_text()}})
        self.webrtc.emit("set-local-description", description, None)

    def on_ice_candidate(self, element, index, candidate):
        emit({"candidate": {"index": index, "candidate": candidate}})

    def on_ice_state(self, element, spec):
        state = element.get_property("ice-connection-state")
        emit({"ice": state.value_nick})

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
            handler = self.on_picture
        elif name.startswith("audio/"):
            chain = ("audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=1,rate=%d ! "
                     "appsink name=sink emit-signals=true sync=false" % RATE)
            handler = self.on_sound
        else:
            return
        bin_ = Gst.parse_bin_from_description(chain, True)
        self.pipeline.add(bin_)
        bin_.sync_state_with_parent()
        bin_.get_by_name("sink").connect("new-sample", handler)
        pad.link(bin_.get_static_pad("sink"))

    def on_picture(self, sink):
        sample = sink.emit("pull-sample")
        structure = sample.get_caps().get_structure(0)
        width, height = structure.get_value("width"), structure.get_value("height")
        buffer = sample.get_buffer()
        ok, mapped = buffer.map(Gst.MapFlags.READ)
        if ok:
            stride = len(mapped.data) // height
            rows = numpy.frombuffer(mapped.data, dtype=numpy.uint8).reshape(height, stride)
            picture = rows[:, :width * 4].reshape(height, width, 4)
            counter = read_counter(picture)
            # The mean over every fourth row and column is close enough and cheap at any size.
            mean = picture[::4, ::4, 0:3].reshape(-1, 3).mean(axis=0)
            colour = [int(round(mean[2])), int(round(mean[1])), int(round(mean[0]))]
            buffer.unmap(mapped)
            GLib.idle_add(emit, {"video": {"width": width, "height": height, "counter": counter, "colour": colour}})
        return Gst.FlowReturn.OK

    def on_sound(self, sink):
        sample = sink.emit("pull-sample")
        buffer = sample.get_buffer()
        ok, mapped = buffer.map(Gst.MapFlags.READ)
        if ok:
            self.sound.append(numpy.frombuffer(mapped.data, dtype=numpy.int16).astype(numpy.float64))
            buffer.unmap(mapped)
        total = sum(len(part) for part in self.sound)
        if total >= RATE:
            samples = numpy.concatenate(self.sound)
            self.sound = []
            self.sound_seconds += 1
            # The first second holds the start of the stream; from the second on it is steady.
            if self.sound_seconds > 1 and numpy.abs(samples).max() > 100:
                second = samples[:RATE]
                frequency = frequency_of(second)
                GLib.idle_add(emit, {"audio": {"frequency": frequency, "seconds": self.sound_seconds,
                                               "level": level_at(second, frequency),
                                               "own": level_at(second, TONE)}})
            elif self.sound_seconds > 1:
                GLib.idle_add(emit, {"silence": {"seconds": self.sound_seconds}})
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


def main():
    Gst.init(None)
    offers = "--vp8-offer" in sys.argv[1:]
    peer = Peer(offers, "vp8" if offers else "h264")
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
