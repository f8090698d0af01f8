#!/usr/bin/python3
"""The webrtcbin peer of webrtc_peer.py as a phone would run it: its signalling goes over the rendezvous service
(rendezvous_server.py) as in-channel commands, {"type": name, "data": {...}} texts in the service's "message".

Usage: webrtc_rendezvous_peer.py [--mirror] URL CHANNEL DEVICE [READY]

It joins CHANNEL as DEVICE; once the service reports the second device it sends Ready (version 15, the role
"client"; READY, a JSON object, is the Ready's "data" instead, and "none" sends no Ready: the test relays its own), answers the Sdp offer that comes with an Sdp answer (version 15, H.264) and trades ICECandidate commands.
It tells the test what happens over its standard output, one JSON object a line: webrtc_peer.py's "ice", "video",
"audio" and "incoming", and
  {"ready": true}                          the pipeline runs
  {"rendezvous": "joined"}                 the service sent "connection"
  {"rendezvous": "disconnect", "status": WORD}   the service sent "disconnect"
  {"rendezvous": "closed"}                 the socket ended
  {"command": {"type": name, "data": ...}} each in-channel command that came; of an Sdp only its type, version
                                           and "video", its m=video line
The test's lines on standard input:
  {"relay": [text, ...]}                   each text sent as it is as the "message" of a message command
  {"close": true}                          "close_connection", then the socket is closed
With --mirror the same encoded pictures and sound also go to a second webrtcbin that offers them to a receiver of
the test's own (a timing program's), whose signalling the test passes on, and each picture's start is told:
  out: {"mirror": {"sdp": {...}}}, {"mirror": {"candidate": {...}}}   the mirror's offer and candidates
       {"sent": {"counter": n, "at": ns}}  a picture went into the pipeline at that CLOCK_MONOTONIC time
  in:  {"mirror": {"sdp": {...}}}, {"mirror": {"candidate": {...}}}   the receiver's answer and candidates
"""

import asyncio
import json
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import webrtc_peer  # noqa: E402
from webrtc_peer import GLib, Gst, GstSdp, GstWebRTC  # noqa: E402

import websockets  # noqa: E402

VERSION = 15
OUTPUT = threading.Lock()


def report(message):
    with OUTPUT:
        sys.stdout.write(json.dumps(message) + "\n")
        sys.stdout.flush()


def compact(value):
    return json.dumps(value, separators=(",", ":"))


class Road:
    """The rendezvous socket, on an asyncio loop of its own thread."""

    def __init__(self, url, channel, device, peer, ready=None):
        self.url, self.channel, self.device, self.peer = url, channel, device, peer
        self.ready = ready if ready is not None else {"device_id": device, "version": VERSION,
                                                      "remote_control_support": ["client"]}
        self.loop = asyncio.new_event_loop()
        self.socket = None
        threading.Thread(target=self.loop.run_forever, daemon=True).start()
        asyncio.run_coroutine_threadsafe(self.run(), self.loop)

    def send(self, value):
        text = value if isinstance(value, str) else compact(value)
        asyncio.run_coroutine_threadsafe(self.send_now(text), self.loop)

    def send_command(self, kind, data):
        self.send({"command_type": "message", "message": compact({"type": kind, "data": data})})

    async def send_now(self, text):
        if self.socket is not None:
            try:
                await self.socket.send(text)
            except websockets.ConnectionClosed:
                pass

    def close(self):
        async def closing():
            await self.send_now(compact({"command_type": "close_connection"}))
            if self.socket is not None:
                await self.socket.close()
        asyncio.run_coroutine_threadsafe(closing(), self.loop)

    async def run(self):
        try:
            async with websockets.connect(self.url, max_size=None, ping_interval=None) as socket:
                self.socket = socket
                await socket.send(compact({"command_type": "connection", "device_id": self.device,
                                           "channel": self.channel}))
                async for text in socket:
                    self.on_frame(text)
        except (OSError, websockets.WebSocketException) as error:
            sys.stderr.write("peer: rendezvous socket: %s\n" % error)
        report({"rendezvous": "closed"})

    def on_frame(self, text):
        frame = json.loads(text)
        kind = frame.get("command_type")
        if kind == "connection":
            report({"rendezvous": "joined"})
            if self.ready != "none":
                self.send_command("Ready", self.ready)
        elif kind == "disconnect":
            report({"rendezvous": "disconnect", "status": (frame.get("result") or {}).get("status")})
        elif kind == "message":
            heard(json.loads(frame["message"]), self.peer)


def heard(command, peer):
    """An in-channel command of the desktop, told to the test (of an Sdp only its type, version and m=video line);
    its description or candidate goes on to the webrtcbin peer."""
    data = command.get("data") or {}
    if command.get("type") == "Sdp":
        inner = json.loads(data["sdp"])
        video = [line for line in inner["sdp"].splitlines() if line.startswith("m=video ")]
        report({"command": {"type": "Sdp", "data": {"type": inner["type"], "version": inner["version"],
                                                    "video": video[0] if video else ""}}})
        line = {"sdp": {"type": inner["type"], "sdp": inner["sdp"]}}
    elif command.get("type") == "ICECandidate":
        report({"command": command})
        line = {"candidate": {"index": data["mLineIndex"], "candidate": data["sdp"]}}
    else:
        report({"command": command})
        return
    GLib.idle_add(peer.on_line, json.dumps(line))


def said(message, send_command, version):
    """The webrtcbin peer's own description or candidate, sent to the desktop as a command; False for anything
    else it says."""
    if "sdp" in message:
        inner = {"sdp": message["sdp"]["sdp"], "type": message["sdp"]["type"], "version": version}
        send_command("Sdp", {"sdp": compact(inner)})
    elif "candidate" in message:
        send_command("ICECandidate", {"mid": "", "sdp": message["candidate"]["candidate"],
                                      "mLineIndex": message["candidate"]["index"]})
    else:
        return False
    return True


class Mirror:
    """The second webrtcbin of a mirrored peer: it offers what the first one sends, its signalling through the
    test's lines."""

    def __init__(self, peer):
        self.webrtc = peer.pipeline.get_by_name("mirror")
        self.webrtc.connect("on-ice-candidate",
                            lambda element, index, text: report({"mirror": {"candidate": {"index": index,
                                                                                          "candidate": text}}}))
        peer.on_pushed = lambda counter: report({"sent": {"counter": counter,
                                                          "at": time.clock_gettime_ns(time.CLOCK_MONOTONIC)}})

    def offer(self):
        # Made here, as the pipeline already runs when this object comes: its negotiation-needed may be past.
        self.webrtc.emit("create-offer", None, Gst.Promise.new_with_change_func(self.on_offer, None))
        return False

    def on_offer(self, promise, _):
        promise.wait()
        reply = promise.get_reply()
        offer = reply.get_value("offer") if reply and reply.has_field("offer") else None
        if offer is None:
            sys.stderr.write("peer: the mirror made no offer\n")
            return
        report({"mirror": {"sdp": {"type": "offer", "sdp": offer.sdp.as_text()}}})
        self.webrtc.emit("set-local-description", offer, None)

    def on_line(self, message):
        if "sdp" in message:
            ok, sdp = GstSdp.SDPMessage.new_from_text(message["sdp"]["sdp"])
            answer = GstWebRTC.WebRTCSessionDescription.new(GstWebRTC.WebRTCSDPType.ANSWER, sdp)
            self.webrtc.emit("set-remote-description", answer, None)
        elif "candidate" in message:
            self.webrtc.emit("add-ice-candidate", message["candidate"]["index"], message["candidate"]["candidate"])
        return False


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--mirror"]
    mirrored = len(arguments) < len(sys.argv) - 1
    url, channel, device = arguments[0:3]
    ready = None
    if len(arguments) > 3:
        ready = "none" if arguments[3] == "none" else json.loads(arguments[3])
    Gst.init(None)
    road = None

    def emit(message):
        # The peer's own description and candidates go to the far end as commands; the rest to the test.
        if not said(message, road.send_command, VERSION):
            report(message)

    webrtc_peer.emit = emit
    peer = webrtc_peer.Peer(False, "h264", mirrored)
    mirror = Mirror(peer) if mirrored else None
    if mirror is not None:
        GLib.idle_add(mirror.offer)
    road = Road(url, channel, device, peer, ready)

    def on_order(order):
        for text in order.get("relay", []):
            road.send({"command_type": "message", "message": text})
        if order.get("close"):
            road.close()
        if mirror is not None and "mirror" in order:
            GLib.idle_add(mirror.on_line, order["mirror"])

    serve(peer, on_order)


def serve(peer, on_order):
    """Runs the peer: each JSON line of standard input to on_order, until the input ends."""
    loop = GLib.MainLoop()

    def on_input(stream, condition):
        line = stream.readline()
        if not line:
            loop.quit()
            return False
        if line.strip():
            on_order(json.loads(line))
        return True

    stream = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stream, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    report({"ready": True})
    loop.run()
    peer.pipeline.set_state(Gst.State.NULL)


if __name__ == "__main__":
    main()
