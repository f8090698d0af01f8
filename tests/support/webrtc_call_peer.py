#!/usr/bin/python3
"""The webrtcbin peer of webrtc_peer.py as the other party of a video call: contact B, whose signalling goes over
a channel of the messaging stand-in (messaging_server.py) as in-channel commands, {"type": name, "data": {...}}
texts in "channel_message" pushes that carry B's user id in "from"."user_id".

Usage: webrtc_call_peer.py FOLDER USER_ID [--version N] [--ready-twice] [--silent] [--stop-after-candidate]
                          [--calls] [--size WIDTHxHEIGHT] [--fps N]

FOLDER is the messaging stand-in's folder: B reads what the desktop sent from its events.jsonl and hands its own
pushes to the stand-in through its outbox. B is the callee: once the desktop joins a channel ("channel_join"), B
sends Ready (device "b-device", version N, 15 by default; with --ready-twice a second Ready right after it), answers
the desktop's Sdp offer with an Sdp answer (H.264) and trades ICECandidate commands. With --silent it sends nothing
by itself (the test drives it with "ready" and "relay"). With --stop-after-candidate it stops itself (SIGSTOP) once
it has sent its answer and its first candidate: a peer gone in the middle of ICE, its sockets still open.

With --calls B is the caller instead, whose invitation the desktop answered: it waits for the desktop's Ready,
answers it with its own and then sends its offer (VP8) and its candidates, held back until then.

With --size and --fps B's pictures are of that size and rate (1280x720 at 30 by default); an odd width or height
is padded to the next even one for the encoder (webrtc_peer.py says how), so the desktop decodes 641x481 as 642x482.

It tells the test what happens over its standard output, one JSON object a line: webrtc_peer.py's "ice", "video",
"audio" and "incoming", and
  {"ready": true}                          the pipeline runs
  {"joined": CHANNEL}                      the desktop joined the channel
  {"left": CHANNEL}                        the desktop left it
  {"command": {"type": name, "data": ...}} each in-channel command the desktop sent; of an Sdp only its type,
                                           version and "video", its m=video line
The test's lines on standard input:
  {"ready": VERSION}                       a Ready of that version (null: a Ready without a version)
  {"relay": [text, ...], "from": USER}     each text as the message of a channel message, from USER (B by default)
  {"leave": REASON}                        B leaves the channel with that reason ("channel_left")
  {"size": [WIDTH, HEIGHT]}                B's pictures from now on are of that size (padded as above)
  {"sending": false|true}                  B's pictures stop, or go on (the sound goes on either way)
"""

import json
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import webrtc_peer  # noqa: E402
from webrtc_peer import GLib, Gst  # noqa: E402
from webrtc_rendezvous_peer import compact, heard, report, said, serve  # noqa: E402

class Road:
    """The messaging stand-in: the desktop's frames read from its event record, B's pushes written to its outbox."""

    def __init__(self, folder, user, version, ready_twice, silent, calls, peer):
        self.folder, self.user, self.version = folder, user, version
        self.ready_twice, self.silent, self.calls, self.peer = ready_twice, silent, calls, peer
        # The caller's description and candidates, held until the desktop's Ready is answered.
        self.held = []
        self.answered = False
        self.channel = ""
        self.offset = 0
        self.pending = b""
        self.orders = 0
        self.lock = threading.Lock()
        self.outbox = os.path.join(folder, "outbox")
        os.makedirs(self.outbox, exist_ok=True)
        GLib.timeout_add(10, self.poll)

    def push(self, value):
        # Written beside the outbox and renamed in, so that the stand-in never reads half of it.
        with self.lock:
            self.orders += 1
            name = "b-%09d.json" % self.orders
        temporary = os.path.join(self.folder, "." + name)
        with open(temporary, "w") as f:
            json.dump({"actions": [{"send": value}]}, f)
        os.replace(temporary, os.path.join(self.outbox, name))

    def send_text(self, text, sender=None):
        self.push({"command": "channel_message",
                   "data": {"id": "", "time": "2026-06-01T10:00:00Z", "message": text, "channel": self.channel,
                            "from": {"user_id": sender if sender is not None else self.user}}})

    def send_command(self, kind, data):
        self.send_text(compact({"type": kind, "data": data}))

    def send_ready(self, version):
        data = {"device_id": "b-device"}
        if version is not None:
            data["version"] = version
        self.send_command("Ready", data)

    def leave(self, reason):
        self.push({"command": "channel_left", "data": {"channel": self.channel, "user_id": self.user,
                                                      "reason": reason}})

    def poll(self):
        try:
            with open(os.path.join(self.folder, "events.jsonl"), "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
        except OSError:
            return True
        self.offset += len(chunk)
        self.pending += chunk
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            event = json.loads(line)
            if event.get("kind") == "text":
                self.on_frame(event.get("text", ""))
        return True

    def on_frame(self, text):
        try:
            frame = json.loads(text)
        except ValueError:
            return
        if not isinstance(frame, dict):
            return
        word = frame.get("command")
        data = frame.get("data") or {}
        if word == "channel_join":
            self.channel = data.get("channel", "")
            report({"joined": self.channel})
            if not self.silent and not self.calls:
                self.send_ready(self.version)
                if self.ready_twice:
                    self.send_ready(self.version)
        elif word == "channel_leave":
            report({"left": data.get("channel", "")})
        elif word == "channel_message" and data.get("channel") == self.channel:
            self.on_command(data.get("message", ""))

    def on_command(self, text):
        command = json.loads(text)
        if self.calls and command.get("type") == "Ready" and not self.answered:
            self.send_ready(self.version)
            with self.lock:
                self.answered = True
                held, self.held = self.held, []
            for message in held:
                said(message, self.send_command, self.version)
        heard(command, self.peer)

    def say(self, message):
        """The webrtcbin peer's description or candidate to the desktop, or held; False for anything else."""
        if "sdp" not in message and "candidate" not in message:
            return False
        with self.lock:
            if self.calls and not self.answered:
                self.held.append(message)
                return True
        return said(message, self.send_command, self.version)


def main():
    folder, user = sys.argv[1:3]
    arguments = sys.argv[3:]
    version = int(arguments[arguments.index("--version") + 1]) if "--version" in arguments else 15
    stop_after_candidate = "--stop-after-candidate" in arguments
    calls = "--calls" in arguments
    Gst.init(None)
    road = None
    early = []
    early_lock = threading.Lock()

    def emit(message):
        # B's own description and candidates go to the desktop as commands; the rest to the test. What the caller's
        # pipeline says before the road exists waits for it.
        with early_lock:
            if road is None:
                early.append(message)
                return
        if not road.say(message):
            report(message)
        elif "candidate" in message and stop_after_candidate:
            os.kill(os.getpid(), signal.SIGSTOP)

    webrtc_peer.emit = emit
    size = (webrtc_peer.WIDTH, webrtc_peer.HEIGHT)
    if "--size" in arguments:
        size = tuple(int(part) for part in arguments[arguments.index("--size") + 1].split("x"))
    fps = int(arguments[arguments.index("--fps") + 1]) if "--fps" in arguments else webrtc_peer.FPS
    peer = webrtc_peer.Peer(calls, "vp8" if calls else "h264", size=size, fps=fps)
    with early_lock:
        road = Road(folder, user, version, "--ready-twice" in arguments, "--silent" in arguments, calls, peer)
        # In the order they came, before anything said later.
        for message in early:
            if not road.say(message):
                report(message)

    def on_order(order):
        if "ready" in order:
            road.send_ready(order["ready"])
        for text in order.get("relay", []):
            road.send_text(text, order.get("from"))
        if "leave" in order:
            road.leave(order["leave"])
        if "size" in order:
            peer.resize(*order["size"])
        if "sending" in order:
            peer.sending = bool(order["sending"])

    serve(peer, on_order)


if __name__ == "__main__":
    main()
