#!/usr/bin/python3
"""An RTSP camera on 127.0.0.1 for the tests of the RTSP stream and the IP-camera hubs (GStreamer's RTSP server).

Run with /usr/bin/python3 (it needs python3-gi and gir1.2-gst-rtsp-server-1.0).

Usage: rtsp_camera_server.py --port P --log FILE [options]

  --port P              port to listen on; 0 picks a free one
  --path PATH           the stream's path (default /camera)
  --video KIND          h264 (default), jpeg, h264+jpeg (two video streams), none, file
  --file PATH           with --video file: an MP4 whose H.264 track is served as it is, at its own pace
  --audio KIND          pcmu (default: a 1 kHz tone in G.711 mu-law), pcma, aac, none
  --width W --height H --fps F   the counter pictures (320 x 240 at 30 by default)
  --user U --password P digest authentication with that account; none without them
  --session-timeout S   the session time-out the server announces and keeps (seconds)
  --protocols P         any (default), tcp or udp: the RTP transports SETUP accepts (others get 461)

The counter pictures are mid grey with a band across their middle (rows 3/8 to 5/8 of the height) cut into 20
cells: white, black, the frame number's 16 bits from the highest (white for 1), black, white; the number survives
H.264 and JPEG. The log file gets one line per event, each ending in the CLOCK_MONOTONIC time in nanoseconds:
  listening PORT T          once the server accepts connections
  frame N T                 picture N handed to the encoder
  request METHOD T          every RTSP request the server receives (OPTIONS, DESCRIBE, SETUP, PLAY,
                            GET_PARAMETER, TEARDOWN, ...)
  session-new T / session-removed T
Every client gets a pipeline of its own (a shared one answers a new DESCRIBE with 503 while it winds down after a
refused SETUP); the frame numbers go on across them. The server runs until SIGTERM or SIGINT.
"""

import argparse
import math
import os
import signal
import struct
import sys
import threading
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

Gst.init(None)

# PyGObject looks an enum's values up when first asked for them, and two feeder threads asking at once can find the
# value missing ("type object 'FlowReturn' has no attribute 'EOS'"), which ended a feeder and left a camera without
# pictures. Looked up here, once, before any thread starts.
STATE_PLAYING = Gst.State.PLAYING
FLOW_EOS = Gst.FlowReturn.EOS
SECOND = Gst.SECOND
WRAPPED_BUFFER = Gst.Buffer.new_wrapped


class EventLog:
    def __init__(self, path):
        self._file = open(path, "a", buffering=1)
        self._lock = threading.Lock()

    def write(self, *words):
        line = " ".join(str(w) for w in words) + " %d\n" % time.monotonic_ns()
        with self._lock:
            self._file.write(line)


class CounterPictures:
    """I420 pictures carrying their number in the band of cells."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.band_top = height * 3 // 8
        self.band_bottom = height * 5 // 8
        self.grey_row = bytes([128]) * width
        self.chroma = bytes([128]) * ((width // 2) * (height // 2) * 2)

    def picture(self, number):
        cells = [1, 0] + [(number >> (15 - i)) & 1 for i in range(16)] + [0, 1]
        row = bytearray(self.grey_row)
        for i, white in enumerate(cells):
            start = i * self.width // 20
            end = (i + 1) * self.width // 20
            row[start:end] = bytes([235 if white else 16]) * (end - start)
        band_row = bytes(row)
        luma = (self.grey_row * self.band_top + band_row * (self.band_bottom - self.band_top) +
                self.grey_row * (self.height - self.band_bottom))
        return luma + self.chroma


class Feeder:
    """Feeds an appsrc of one prepared media at real pace until the media goes: the counter pictures, or blocks of
    the tone (a live audiotestsrc would make the media seekable, and GStreamer's server then fails the PLAY)."""

    next_number = 0
    number_lock = threading.Lock()

    def __init__(self, appsrc, period, make_buffer):
        self.appsrc = appsrc
        self.period = period
        self.make_buffer = make_buffer
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    @classmethod
    def take_number(cls):
        with cls.number_lock:
            number = cls.next_number
            cls.next_number = (cls.next_number + 1) % 65536
            return number

    def run(self):
        next_time = time.monotonic()
        while self.running:
            # Buffers before the pipeline runs would get no time stamps of its clock.
            if self.appsrc.get_state(0)[1] != STATE_PLAYING:
                time.sleep(0.005)
                next_time = time.monotonic()
                continue
            buffer = self.make_buffer()
            buffer.duration = int(SECOND * self.period)
            if self.appsrc.emit("push-buffer", buffer) == FLOW_EOS:
                break
            next_time += self.period
            delay = next_time - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            else:
                next_time = time.monotonic()

    def stop(self):
        self.running = False


def counter_feeder(appsrc, pictures, fps, log):
    def make_buffer():
        number = Feeder.take_number()
        data = pictures.picture(number)
        log.write("frame", number)
        return WRAPPED_BUFFER(data)

    return Feeder(appsrc, 1.0 / fps, make_buffer)


# 20 ms of a 1 kHz sine at half of full scale, 8000 Hz mono S16LE: 8 samples a period, so blocks join seamlessly.
TONE_RATE = 8000
TONE_BLOCK = b"".join(struct.pack("<h", int(16383 * math.sin(2 * math.pi * i / 8))) for i in range(160))


def tone_feeder(appsrc):
    return Feeder(appsrc, len(TONE_BLOCK) / 2 / TONE_RATE, lambda: WRAPPED_BUFFER(TONE_BLOCK))


def video_branch(kind, payloader, args, name):
    caps = "video/x-raw,format=I420,width=%d,height=%d,framerate=%d/1" % (args.width, args.height, args.fps)
    source = "appsrc name=%s is-live=true do-timestamp=true format=time caps=%s" % (name, caps)
    if kind == "h264":
        return ("%s ! queue ! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=%d bitrate=1500 ! "
                "rtph264pay name=%s pt=96 config-interval=-1" %
                (source, args.fps, payloader))
    if kind == "jpeg":
        return "%s ! queue ! jpegenc quality=85 ! rtpjpegpay name=%s pt=26" % (source, payloader)
    raise ValueError(kind)


def launch_line(args):
    branches = []
    index = 0
    if args.video == "file":
        branches.append("filesrc location=%s ! qtdemux ! h264parse ! rtph264pay name=pay%d pt=96 config-interval=-1" %
                        (args.file, index))
        index += 1
    elif args.video != "none":
        for number, kind in enumerate(args.video.split("+")):
            branches.append(video_branch(kind, "pay%d" % index, args, "vsrc%d" % number))
            index += 1
    if args.audio == "pcmu":
        branches.append("appsrc name=asrc is-live=true do-timestamp=true format=time caps=audio/x-raw,format=S16LE,rate=8000,channels=1,layout=interleaved "
                        "! mulawenc ! rtppcmupay name=pay%d" % index)
    elif args.audio == "pcma":
        branches.append("appsrc name=asrc is-live=true do-timestamp=true format=time caps=audio/x-raw,format=S16LE,rate=8000,channels=1,layout=interleaved "
                        "! alawenc ! rtppcmapay name=pay%d" % index)
    elif args.audio == "aac":
        branches.append("appsrc name=asrc is-live=true do-timestamp=true format=time caps=audio/x-raw,format=S16LE,rate=8000,channels=1,layout=interleaved "
                        "! audioconvert ! audioresample ! audio/x-raw,rate=16000 ! voaacenc bitrate=64000 ! rtpmp4gpay name=pay%d pt=97" % index)
    return "( " + " ".join(branches) + " )"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log", required=True)
    parser.add_argument("--path", default="/camera")
    parser.add_argument("--video", default="h264")
    parser.add_argument("--file", default="")
    parser.add_argument("--audio", default="pcmu")
    parser.add_argument("--width", type=int, default=320)
    parser.add_argument("--height", type=int, default=240)
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--session-timeout", type=int, default=0)
    parser.add_argument("--protocols", default="any", choices=["any", "tcp", "udp"])
    args = parser.parse_args()

    log = EventLog(args.log)
    pictures = CounterPictures(args.width, args.height)
    feeders = []

    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))

    factory = GstRtspServer.RTSPMediaFactory()
    factory.set_launch(launch_line(args))
    factory.set_shared(False)
    if args.protocols == "tcp":
        factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP)
    elif args.protocols == "udp":
        factory.set_protocols(GstRtsp.RTSPLowerTrans.UDP)

    def on_media_configure(_factory, media):
        element = media.get_element()
        own = []
        for number in range(2):
            appsrc = element.get_by_name("vsrc%d" % number)
            if appsrc is not None:
                own.append(counter_feeder(appsrc, pictures, args.fps, log))
        appsrc = element.get_by_name("asrc")
        if appsrc is not None:
            own.append(tone_feeder(appsrc))
        feeders.extend(own)
        media.connect("unprepared", lambda _media: [c.stop() for c in own])

    factory.connect("media-configure", on_media_configure)

    if args.user and args.password:
        auth = GstRtspServer.RTSPAuth()
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        auth.add_digest(args.user, args.password, token)
        server.set_auth(auth)
        factory.add_role_from_structure(Gst.Structure.new_from_string(
            "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true"))

    server.get_mount_points().add_factory(args.path, factory)

    def on_request(method):
        return lambda _client, _context: log.write("request", method)

    def on_client_connected(_server, client):
        for signal_name, method in (("options-request", "OPTIONS"), ("describe-request", "DESCRIBE"),
                                    ("setup-request", "SETUP"), ("play-request", "PLAY"),
                                    ("pause-request", "PAUSE"), ("teardown-request", "TEARDOWN"),
                                    ("get-parameter-request", "GET_PARAMETER"),
                                    ("set-parameter-request", "SET_PARAMETER")):
            client.connect(signal_name, on_request(method))

        def on_new_session(_client, session):
            if args.session_timeout > 0:
                session.set_timeout(args.session_timeout)
            log.write("session-new")

        client.connect("new-session", on_new_session)

    server.connect("client-connected", on_client_connected)

    pool = server.get_session_pool()
    pool.connect("session-removed", lambda _pool, _session: log.write("session-removed"))

    loop = GLib.MainLoop()
    if server.attach(None) == 0:
        sys.stderr.write("cannot listen on port %d\n" % args.port)
        return 1

    # Sessions whose client went silent are dropped on the server's own clock.
    def cleanup():
        pool.cleanup()
        return True

    GLib.timeout_add_seconds(1, cleanup)

    def quit_loop(*_args):
        loop.quit()
        return False

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, quit_loop)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, quit_loop)
    log.write("listening", server.get_bound_port())
    loop.run()
    for counter in feeders:
        counter.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
