#!/usr/bin/env python3
"""A scripted virtual audio device for the engine's link tests.

    fake_audio_device.py <port> <folder> <scenario> [<json parameters>]

Binds 127.0.0.1:<port>, writes the device record ($XDG_RUNTIME_DIR/VezmoraAudioDeviceUID1.properties) as the
parameter "record" says, then <folder>/ready, and plays its scenario. Everything it sees goes to <folder>/events,
one JSON object a line, with the time in seconds of a monotonic clock:
    {"t": .., "event": "accept"}                      a connection of the driver
    {"t": .., "event": "message", "type": .., "length": .., "first": .., "uniform": ..}
                                                      one whole message (AudioData: its first sample and whether
                                                      all its samples are equal; AuthRequest: "field" in hex)
    {"t": .., "event": "closed"}                      the driver closed the connection
    {"t": .., "event": "mark", "name": ..}            a step of the scenario
"""

import json
import os
import socket
import struct
import sys
import time

UID = "VezmoraAudioDeviceUID1"
AUTH_REQUEST, AUTH_RESPONSE, START, STOP, AUDIO, DISCONNECT = 1, 2, 5, 6, 8, 15

port = int(sys.argv[1])
folder = sys.argv[2]
scenario = sys.argv[3]
params = json.loads(sys.argv[4]) if len(sys.argv) > 4 else {}
password = params.get("password", "Nine-bears-7-owls-Moss")
events = open(os.path.join(folder, "events"), "a", buffering=1)


def log(event, **fields):
    fields["t"] = time.monotonic()
    fields["event"] = event
    events.write(json.dumps(fields) + "\n")


def mark(name):
    log("mark", name=name)


def message(kind, body=b""):
    return struct.pack("<HH", kind, 4 + len(body)) + body


def auth_response(result=0):
    return message(AUTH_RESPONSE, struct.pack("<I", result))


class Closed(Exception):
    pass


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""
        self.audio = 0

    def send(self, data, chunk=0, delay=0.0):
        if not chunk:
            self.sock.sendall(data)
            return
        for i in range(0, len(data), chunk):
            self.sock.sendall(data[i:i + chunk])
            time.sleep(delay)

    def _handle(self, kind, length, body):
        fields = {"type": kind, "length": length}
        if kind == AUDIO and len(body) >= 2:
            samples = struct.unpack("<%dh" % (len(body) // 2), body)
            fields["first"] = samples[0]
            fields["uniform"] = all(s == samples[0] for s in samples)
            self.audio += 1
        if kind == AUTH_REQUEST:
            fields["field"] = body.hex()
        log("message", **fields)
        return kind

    def read(self, timeout):
        """Reads for up to timeout seconds; the types of the whole messages in that time. Raises Closed at EOF."""
        kinds = []
        deadline = time.monotonic() + timeout
        while True:
            while len(self.buffer) >= 4:
                kind, length = struct.unpack("<HH", self.buffer[:4])
                if length < 4 or len(self.buffer) < length:
                    break
                kinds.append(self._handle(kind, length, self.buffer[4:length]))
                self.buffer = self.buffer[length:]
            left = deadline - time.monotonic()
            if left <= 0:
                return kinds
            self.sock.settimeout(left)
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                return kinds
            except (ConnectionResetError, BrokenPipeError):
                data = b""
            if not data:
                log("closed")
                raise Closed()
            self.buffer += data

    def read_until_audio(self, count, timeout):
        deadline = time.monotonic() + timeout
        start = self.audio
        while self.audio - start < count and time.monotonic() < deadline:
            self.read(min(0.05, max(0.0, deadline - time.monotonic())))
        return self.audio - start >= count

    def read_until_closed(self, timeout):
        try:
            self.read(timeout)
        except Closed:
            return True
        return False


def make_listener():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if params.get("receive_buffer"):
        # Inherited by the accepted connection: the driver's writes then stall soon after the device stops reading.
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, params["receive_buffer"])
    sock.bind(("127.0.0.1", port))
    sock.listen(8)
    return sock


def write_record():
    kind = params.get("record", "good")
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], UID + ".properties")
    content = "cprt=%d\ncnps=%s\n" % (port, password)
    # A new file, whatever an earlier scenario left there (its owner and mode would stay with an overwrite).
    if os.path.lexists(path):
        os.unlink(path)
    if kind == "long-password":
        content = "cprt=%d\ncnps=%s\n" % (port, "p" * 33)
    elif kind == "junk":
        content = "cprt=%d\ncnps=%s\n\x00\x01garbage=1\n" % (port, password)
    elif kind == "bad-port":
        content = "cprt=%d\ncnps=%s\n" % (port + 70000, password)
    elif kind == "no-password":
        content = "cprt=%d\n" % port
    if kind == "link":
        # A good record elsewhere, reached through a link planted under the record's name.
        target = os.path.join(folder, "planted.properties")
        with open(target, "w") as f:
            f.write(content)
        os.chmod(target, 0o600)
        os.symlink(target, path)
        return
    with open(path, "w") as f:
        f.write(content)
    os.chmod(path, {"mode0640": 0o640, "mode0604": 0o604}.get(kind, 0o600))
    if kind == "foreign":
        os.chown(path, 65534, 65534)


if params.get("foreign_listener"):
    # The listening socket belongs to whoever made it: made as another user, it is that user's.
    os.setegid(65534)
    os.seteuid(65534)
    listener = make_listener()
    os.seteuid(0)
    os.setegid(0)
else:
    listener = make_listener()
write_record()
open(os.path.join(folder, "ready"), "w").close()


def accept(timeout):
    listener.settimeout(timeout)
    try:
        sock, _ = listener.accept()
    except socket.timeout:
        return None
    log("accept")
    return Connection(sock)


def wait_for_file(name, timeout):
    deadline = time.monotonic() + timeout
    while not os.path.exists(os.path.join(folder, name)) and time.monotonic() < deadline:
        time.sleep(0.01)


def stream():
    c = accept(10)
    while not c.read(0.1):
        pass
    c.send(auth_response(0))
    c.read(0.4)  # pushed blocks before StartStream must not arrive
    mark("start")
    c.send(message(START))
    c.read_until_audio(10, 5)
    mark("stop")
    c.send(message(STOP))
    c.read(0.3)  # blocks already under way
    mark("quiet")
    c.read(0.5)
    mark("restart")
    c.send(message(START))
    c.read_until_audio(5, 5)
    mark("streaming")
    c.read_until_closed(10)


def framing():
    c = accept(10)
    while not c.read(0.1):
        pass
    # Before the answer to the password, a StartStream counts for nothing.
    c.send(message(START))
    c.read(0.4)
    mark("early-start")
    # Several messages in one write: each is handled, in order, so the stream ends stopped.
    c.send(auth_response(0) + message(START) + message(STOP))
    c.read(0.6)
    mark("merged-stopped")
    c.send(message(START) + message(STOP) + message(START))
    c.read_until_audio(3, 5)
    mark("merged-started")
    c.send(message(STOP))
    c.read(0.5)
    mark("split")
    # One message over several writes, after an unknown one: both handled once, by their lengths.
    c.send(message(99, b"\x05\x00\x04\x00\x06\x00") + message(START), chunk=1, delay=0.005)
    c.read_until_audio(3, 5)
    mark("split-started")
    # A new authorisation while streaming: the driver waits for the next StartStream.
    c.send(auth_response(0))
    c.read(0.3)
    mark("reauthorised")
    c.read(0.5)
    mark("done")
    c.read_until_closed(10)


def malformed():
    c = accept(10)
    while not c.read(0.1):
        pass
    # "HUGE" stands for a message of unknown type and the largest length, too long for a command line.
    c.send(bytes.fromhex(params["reply"].replace("HUGE", "4d00ffff" + "77" * (65535 - 4))))
    if params.get("close"):
        c.sock.close()
        log("peer-closed")
    else:
        deadline = time.monotonic() + 2.0
        try:
            while time.monotonic() < deadline and c.audio < 3:
                c.read(0.05)
        except Closed:
            pass
        mark("watched")
    c2 = accept(3)
    if c2:
        try:
            c2.read(0.5)
        except Closed:
            pass
    mark("done")


def never_read():
    c = accept(10)
    while not c.read(0.1):
        pass
    c.send(auth_response(0) + message(START))
    c.read_until_audio(3, 5)
    mark("paused")
    wait_for_file("pushed", 30)
    mark("resumed")
    try:
        c.read(1.0)
    except Closed:
        pass
    mark("drained")
    c.read_until_closed(10)


def idle():
    """Accepts for a while and records what each connection sends."""
    deadline = time.monotonic() + params.get("duration", 2.5)
    while time.monotonic() < deadline:
        c = accept(max(0.01, deadline - time.monotonic()))
        if not c:
            break
        try:
            c.read(max(0.0, deadline - time.monotonic()))
        except Closed:
            pass
    mark("done")


{"stream": stream, "framing": framing, "malformed": malformed, "never-read": never_read, "idle": idle}[scenario]()
# Stay until stopped, so that the test reads a complete events file.
while True:
    time.sleep(1)
