#!/usr/bin/env python3
"""Another program of the user that speaks the camera link: it greets the camera extension, starts the sink and
feeds it frames of one colour from a sealed memfd, as the main program does, and says on standard output what the
extension answered, one line per event, flushed at once:

    connected | start <status> | fed <frames> | refused <status> | cut off | closed

Usage: other_camera_producer.py <socket> <width> <height> <b> <g> <r>

It ends when the extension closes the link, or on SIGTERM."""

import fcntl
import os
import select
import signal
import socket
import struct
import sys
import time

MAGIC = 0x4D435A56
VERSION = 2
REPLY = 0x8000
HELLO, START_STREAM, ENQUEUE_FRAME = 1, 9, 11
BUFFER_CONSUMED, SINK_STOPPED = 0x4001, 0x4003
DEVICE, SINK = 0x20, 0x22
BGRA = (ord("B") << 24) | (ord("G") << 16) | (ord("R") << 8) | ord("A")
FRAME_FLAG_DESCRIPTOR = 1


def say(line):
    print(line, flush=True)


class Link:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 1
        self.buffer = b""

    def send(self, kind, payload, fds=()):
        request = self.next_id
        self.next_id += 1
        header = struct.pack("<IHHII", MAGIC, VERSION, kind, request, len(payload))
        if fds:
            self.sock.sendmsg([header + payload], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("i", *fds))])
        else:
            self.sock.sendall(header + payload)
        return request

    # The next whole message (kind, request id, payload), or None when the link closed. Waits at most timeout s.
    def receive(self, timeout):
        deadline = time.monotonic() + timeout
        while len(self.buffer) < 16 or len(self.buffer) < 16 + struct.unpack_from("<I", self.buffer, 12)[0]:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                return ()
            data = self.sock.recv(65536)
            if not data:
                return None
            self.buffer += data
        magic, _, kind, request, size = struct.unpack_from("<IHHII", self.buffer)
        assert magic == MAGIC
        payload = self.buffer[16 : 16 + size]
        self.buffer = self.buffer[16 + size :]
        return kind, request, payload

    def call(self, kind, payload):
        request = self.send(kind, payload)
        while True:
            message = self.receive(5)
            if message is None:
                return None
            if message and message[0] == kind | REPLY and message[1] == request:
                return struct.unpack_from("<i", message[2])[0]


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    b, g, r = (int(value) for value in sys.argv[4:7])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    stride = width * 4
    memfd = os.memfd_create("other-producer", os.MFD_ALLOW_SEALING)
    os.write(memfd, bytes([b, g, r, 255]) * (width * height))
    fcntl.fcntl(memfd, fcntl.F_ADD_SEALS, fcntl.F_SEAL_SHRINK | fcntl.F_SEAL_GROW)

    link = Link(path)
    if link.call(HELLO, struct.pack("<I", VERSION)) != 0:
        say("closed")
        return
    say("connected")
    started = link.call(START_STREAM, struct.pack("<II", DEVICE, SINK))
    say("start %s" % started)
    if started != 0:
        # Left open, so that the test sees the extension keep or close it.
        while link.receive(1) is not None:
            pass
        say("closed")
        return

    sequence = 0
    fed = 0
    free = True
    # The buffer's descriptor goes along until the extension has taken a frame of it.
    known = False
    refused = set()
    while True:
        if free:
            sequence += 1
            flags = 0 if known else FRAME_FLAG_DESCRIPTOR
            frame = struct.pack("<IIQQqIIII", SINK, flags, 1, sequence, time.clock_gettime_ns(time.CLOCK_MONOTONIC),
                                BGRA, width, height, stride)
            link.send(ENQUEUE_FRAME, frame, (memfd,) if flags else ())
            free = False
        message = link.receive(0.03)
        if message is None:
            say("closed")
            return
        if not message:
            continue
        kind, _, payload = message
        if kind == BUFFER_CONSUMED:
            fed += 1
            if fed in (1, 10, 100):
                say("fed %d" % fed)
            time.sleep(0.03)
            free = True
        elif kind == SINK_STOPPED:
            say("cut off")
        elif kind == ENQUEUE_FRAME | REPLY:
            status = struct.unpack_from("<i", payload)[0]
            if status == 0:
                known = True
            else:
                if status not in refused:
                    say("refused %d" % status)
                    refused.add(status)
                time.sleep(0.03)
                free = True


if __name__ == "__main__":
    main()
