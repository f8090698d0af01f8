#!/usr/bin/env python3
"""An RTSP server on 127.0.0.1 that answers badly on purpose, for the tests of the RTSP stream's defences.

Usage: rtsp_fake_server.py --port P --log FILE --scenario NAME

Until the scenario's bad step the server answers like a small camera with one H.264 stream (OPTIONS, DESCRIBE
with a good SDP, SETUP over TCP or UDP, PLAY, GET_PARAMETER, TEARDOWN: all 200).
  garbage         every request is answered with bytes that are no RTSP reply at all (no "RTSP/1.0")
  describe-404    DESCRIBE answers 404 Not Found
  broken-sdp      DESCRIBE answers 200 with a body that is no SDP
  huge-length     DESCRIBE answers 200 claiming a Content-Length of 2 GB, sends 64 KiB of it, then waits
  endless-header  DESCRIBE answers a status line and then one header line that never ends (64 KiB pieces, until
                  the client goes)
  play-refused    PLAY answers 454 Session Not Found
  random-rtp      after PLAY, random interleaved packets (and random bytes between them) over TCP, or random
                  datagrams to the client's UDP ports, until the client goes
  endless-picture after PLAY over TCP, one H.264 picture that never ends: fragments of one slice with one RTP
                  time, as fast as the client takes them
  silent          accepts connections and never answers
  udp-silent      a good camera over TCP (small H.264 pictures, 30 a second, after PLAY) that sends nothing at all
                  when set up over UDP
The log file gets "listening PORT T" once the port is bound, "request METHOD T" for every request and
"transport tcp|udp T" for every SETUP, T being the CLOCK_MONOTONIC time in nanoseconds. Runs until SIGTERM.
"""

import argparse
import os
import random
import socket
import sys
import threading
import time

SDP = ("v=0\r\n"
       "o=- 1 1 IN IP4 127.0.0.1\r\n"
       "s=fake camera\r\n"
       "c=IN IP4 127.0.0.1\r\n"
       "t=0 0\r\n"
       "a=control:*\r\n"
       "m=video 0 RTP/AVP 96\r\n"
       "a=rtpmap:96 H264/90000\r\n"
       "a=fmtp:96 packetization-mode=1;profile-level-id=42c014;"
       "sprop-parameter-sets=Z0LAFNoFB+wFqDAwNSgAAAMACAAAAwHkeKFV,aM48gA==\r\n"
       "a=control:stream=0\r\n")

BROKEN_SDP = "this is\r\nno=session\r\n\x00\x01\x02 at all\r\n"


class EventLog:
    def __init__(self, path):
        self._file = open(path, "a", buffering=1)
        self._lock = threading.Lock()

    def write(self, *words):
        with self._lock:
            self._file.write(" ".join(str(w) for w in words) + " %d\n" % time.monotonic_ns())


def read_request(connection, pending):
    """One request as (method, headers dict, pending bytes), or None when the client went."""
    while b"\r\n\r\n" not in pending:
        data = connection.recv(65536)
        if not data:
            return None
        pending += data
        # Interleaved RTCP from the client comes in '$' frames between requests.
        while pending.startswith(b"$") and len(pending) >= 4:
            length = int.from_bytes(pending[2:4], "big")
            if len(pending) < 4 + length:
                break
            pending = pending[4 + length:]
    head, _, rest = pending.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    method = lines[0].split(" ")[0] if lines and lines[0] else ""
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    length = int(headers.get("content-length", "0") or 0)
    while len(rest) < length:
        data = connection.recv(65536)
        if not data:
            return None
        rest += data
    return method, headers, rest[length:]


def reply(connection, cseq, status="200 OK", headers=(), body=""):
    text = "RTSP/1.0 %s\r\nCSeq: %s\r\n" % (status, cseq)
    for header in headers:
        text += header + "\r\n"
    if body:
        text += "Content-Length: %d\r\n" % len(body.encode("latin-1"))
    connection.sendall((text + "\r\n" + body).encode("latin-1"))


def random_rtp_tcp(connection):
    generator = random.Random(47)
    while True:
        if generator.random() < 0.2:
            connection.sendall(bytes(generator.getrandbits(8) for _ in range(generator.randint(1, 200))))
            continue
        payload = bytearray(generator.getrandbits(8) for _ in range(generator.randint(0, 1400)))
        if payload and generator.random() < 0.7:
            payload[0] = 0x80  # version 2, so the packet passes the first check
            if len(payload) > 1:
                payload[1] = 96 | (0x80 if generator.random() < 0.3 else 0)
        connection.sendall(b"$" + bytes([generator.choice((0, 1, 2, 7))]) + len(payload).to_bytes(2, "big") +
                           bytes(payload))
        time.sleep(0.0005)


def random_rtp_udp(port):
    generator = random.Random(47)
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        while True:
            payload = bytearray(generator.getrandbits(8) for _ in range(generator.randint(0, 1400)))
            if payload:
                payload[0] = 0x80
            sender.sendto(bytes(payload), ("127.0.0.1", port))
            time.sleep(0.0005)
    except OSError:
        pass


# The start of an IDR slice: enough for the client, which counts any NAL unit as data received.
PICTURE_NAL = bytes([0x65, 0x88, 0x84, 0x00, 0x33, 0xff])


def pictures_tcp(connection):
    sequence = 0
    timestamp = 0
    while True:
        header = bytes([0x80, 0xE0]) + sequence.to_bytes(2, "big") + timestamp.to_bytes(4, "big") + b"\x01\x02\x03\x04"
        packet = header + PICTURE_NAL
        connection.sendall(b"$\x00" + len(packet).to_bytes(2, "big") + packet)
        sequence = (sequence + 1) % 65536
        timestamp = (timestamp + 3000) % (1 << 32)
        time.sleep(1 / 30)


def endless_picture_tcp(connection):
    sequence = 0
    # FU-A: indicator (NRI 3, type 28), header (start bit on the first, type 5), then the slice's bytes.
    body = bytes(range(256)) * 5
    first = True
    while True:
        header = bytes([0x80, 0x60]) + sequence.to_bytes(2, "big") + (90000).to_bytes(4, "big") + b"\x01\x02\x03\x04"
        packet = header + bytes([0x7C, 0x85 if first else 0x05]) + body
        connection.sendall(b"$\x00" + len(packet).to_bytes(2, "big") + packet)
        sequence = (sequence + 1) % 65536
        first = False


def serve(connection, scenario, log):
    pending = b""
    session = "47474747"
    udp_port = 0
    with connection:
        if scenario == "silent":
            while connection.recv(65536):
                pass
            return
        while True:
            request = read_request(connection, pending)
            if request is None:
                return
            method, headers, pending = request
            log.write("request", method)
            cseq = headers.get("cseq", "0")
            if scenario == "garbage":
                connection.sendall(b"HTTP/9.9 OK\xff\xfe garbage\r\n\x00\x00 nothing here\r\n\r\n")
                continue
            if method == "OPTIONS":
                reply(connection, cseq, headers=["Public: OPTIONS, DESCRIBE, SETUP, PLAY, GET_PARAMETER, TEARDOWN"])
            elif method == "DESCRIBE":
                if scenario == "describe-404":
                    reply(connection, cseq, "404 Not Found")
                elif scenario == "broken-sdp":
                    reply(connection, cseq, headers=["Content-Type: application/sdp"], body=BROKEN_SDP)
                elif scenario == "huge-length":
                    connection.sendall(("RTSP/1.0 200 OK\r\nCSeq: %s\r\nContent-Type: application/sdp\r\n"
                                        "Content-Length: 2147483648\r\n\r\n" % cseq).encode())
                    connection.sendall(b"v=0\r\n" + b"a" * 65536)
                    while connection.recv(65536):
                        pass
                    return
                elif scenario == "endless-header":
                    connection.sendall(("RTSP/1.0 200 OK\r\nCSeq: %s\r\nX-Endless: " % cseq).encode())
                    piece = b"x" * 65536
                    while True:
                        connection.sendall(piece)
                else:
                    reply(connection, cseq, headers=["Content-Type: application/sdp",
                                                     "Content-Base: rtsp://127.0.0.1/camera/"], body=SDP)
            elif method == "SETUP":
                transport = headers.get("transport", "")
                log.write("transport", "tcp" if "TCP" in transport else "udp")
                if "interleaved" in transport or "TCP" in transport:
                    answer = "RTP/AVP/TCP;unicast;interleaved=0-1"
                else:
                    for part in transport.split(";"):
                        if part.startswith("client_port="):
                            udp_port = int(part.split("=")[1].split("-")[0])
                    answer = "RTP/AVP;unicast;client_port=%d-%d;server_port=50000-50001" % (udp_port, udp_port + 1)
                reply(connection, cseq, headers=["Transport: " + answer, "Session: %s;timeout=60" % session])
            elif method == "PLAY":
                if scenario == "play-refused":
                    reply(connection, cseq, "454 Session Not Found")
                    continue
                reply(connection, cseq, headers=["Session: " + session, "Range: npt=0.000-"])
                if scenario == "endless-picture":
                    endless_picture_tcp(connection)
                    return
                if scenario == "udp-silent" and not udp_port:
                    pictures_tcp(connection)
                    return
                if scenario == "random-rtp":
                    if udp_port:
                        threading.Thread(target=random_rtp_udp, args=(udp_port,), daemon=True).start()
                    else:
                        random_rtp_tcp(connection)
                        return
            elif method == "TEARDOWN":
                reply(connection, cseq, headers=["Session: " + session])
            else:
                reply(connection, cseq, headers=["Session: " + session])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log", required=True)
    parser.add_argument("--scenario", required=True)
    args = parser.parse_args()
    log = EventLog(args.log)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    log.write("listening", listener.getsockname()[1])

    def guarded(connection):
        try:
            serve(connection, args.scenario, log)
        except (OSError, ValueError):
            pass

    while True:
        connection, _ = listener.accept()
        threading.Thread(target=guarded, args=(connection,), daemon=True).start()


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(0)
