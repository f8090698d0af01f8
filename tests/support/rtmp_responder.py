#!/usr/bin/env python3
"""An RTMP server for the publishing tests, on 127.0.0.1.

    python3 rtmp_responder.py <port> <folder> <mode> [<user> <password>]

    python3 rtmp_responder.py <port> <folder> scripted <answers file>

mode "open" takes any publisher. Modes "adobe" and "llnw" ask for a publisher login. "adobe" asks the publisher for a login the way Adobe's media servers do
(the "authmod=adobe" challenge, which the publisher answers from the login of its server entry):

  1. a connect without "authmod=adobe" in its app is refused with "code=403 need auth; authmod=adobe";
  2. a connect with "?authmod=adobe&user=<user>" gets "?reason=needauth&user=..&salt=..&challenge=..&opaque=..";
  3. a connect that adds "&challenge=<c2>&response=<r>&opaque=<o>" is taken when
     r == base64(md5(base64(md5(user + salt + password)) + opaque + c2)).

"llnw" (Limelight's form, an HTTP digest) goes the same three steps with "?reason=needauth&user=..&nonce=.." and
an answer of "&nonce=..&cnonce=..&nc=..&response=<hex digest>".

mode "scripted" refuses every connect with the next answer of <answers file> (the last one again once they run
out): a line "<form> <description in base64>", the description being any bytes. Form "string" sends it as an AMF
string (a long string past 65535 bytes), "tail" as the last bytes of the message with the object left unclosed,
"number" sends the description as a number instead, "none" leaves it out.

Every refusal closes the connection, as those servers do. What the server got goes to <folder>/events.jsonl, one
JSON object a line: "connect" (app, tcUrl), "login" (user, accepted), "refused" (reason), "publish" (name),
"metadata" (the onMetaData object), "media" (type, timestamp, size; audio 8, video 9) and "closed".
<folder>/ready is written once the port is bound.
"""

import base64
import hashlib
import itertools
import json
import os
import socket
import struct
import sys
import threading

SALT = "c2FsdFNhbHQ="
CHALLENGE = "Y2hhbGxlbmdl"
OPAQUE = "b3BhcXVlVmFs"
NONCE = "bm9uY2U3Nw"

LOCK = threading.Lock()


def record(folder, event):
    with LOCK:
        with open(os.path.join(folder, "events.jsonl"), "a") as f:
            f.write(json.dumps(event) + "\n")


# AMF0 -----------------------------------------------------------------------------------------------------------


def amf_decode(data, at):
    marker = data[at]
    at += 1
    if marker == 0x00:
        return struct.unpack(">d", data[at:at + 8])[0], at + 8
    if marker == 0x01:
        return data[at] != 0, at + 1
    if marker == 0x02:
        n = struct.unpack(">H", data[at:at + 2])[0]
        return data[at + 2:at + 2 + n].decode("utf-8", "replace"), at + 2 + n
    if marker == 0x0C:
        n = struct.unpack(">I", data[at:at + 4])[0]
        return data[at + 4:at + 4 + n].decode("utf-8", "replace"), at + 4 + n
    if marker in (0x03, 0x08):
        if marker == 0x08:
            at += 4
        obj = {}
        while at + 3 <= len(data):
            n = struct.unpack(">H", data[at:at + 2])[0]
            if n == 0 and data[at + 2] == 0x09:
                return obj, at + 3
            key = data[at + 2:at + 2 + n].decode("utf-8", "replace")
            value, at = amf_decode(data, at + 2 + n)
            obj[key] = value
        return obj, at
    if marker == 0x0A:
        n = struct.unpack(">I", data[at:at + 4])[0]
        at += 4
        values = []
        for _ in range(n):
            value, at = amf_decode(data, at)
            values.append(value)
        return values, at
    if marker in (0x05, 0x06):
        return None, at
    raise ValueError("AMF0 marker %d" % marker)


def amf_decode_all(data):
    values, at = [], 0
    while at < len(data):
        value, at = amf_decode(data, at)
        values.append(value)
    return values


def amf_encode(value):
    if value is None:
        return b"\x05"
    if isinstance(value, bool):
        return b"\x01" + (b"\x01" if value else b"\x00")
    if isinstance(value, (int, float)):
        return b"\x00" + struct.pack(">d", float(value))
    if isinstance(value, str):
        raw = value.encode()
        return b"\x02" + struct.pack(">H", len(raw)) + raw
    if isinstance(value, dict):
        out = b"\x03"
        for key, item in value.items():
            raw = key.encode()
            out += struct.pack(">H", len(raw)) + raw + amf_encode(item)
        return out + b"\x00\x00\x09"
    raise TypeError(type(value))


def amf_encode_key(name):
    raw = name.encode()
    return struct.pack(">H", len(raw)) + raw


def amf_encode_bytes(raw):
    if len(raw) > 0xFFFF:
        return b"\x0c" + struct.pack(">I", len(raw)) + raw
    return b"\x02" + struct.pack(">H", len(raw)) + raw


# RTMP chunks -----------------------------------------------------------------------------------------------------


class Connection:
    def __init__(self, sock, folder, mode, user, password, answers=None):
        self.sock = sock
        self.answers = answers
        self.folder = folder
        self.mode = mode
        self.user = user
        self.password = password
        self.in_chunk = 128
        self.out_chunk = 4096
        self.channels = {}
        self.buffer = b""

    def read(self, n):
        while len(self.buffer) < n:
            more = self.sock.recv(65536)
            if not more:
                raise EOFError()
            self.buffer += more
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def send_message(self, csid, type_id, stream_id, payload, timestamp=0):
        header = bytes([csid & 0x3F]) + struct.pack(">I", timestamp)[1:] + struct.pack(">I", len(payload))[1:]
        header += bytes([type_id]) + struct.pack("<I", stream_id)
        out = header + payload[:self.out_chunk]
        rest = payload[self.out_chunk:]
        while rest:
            out += bytes([0xC0 | (csid & 0x3F)]) + rest[:self.out_chunk]
            rest = rest[self.out_chunk:]
        self.sock.sendall(out)

    def send_command(self, stream_id, *values):
        self.send_message(3, 0x14, stream_id, b"".join(amf_encode(v) for v in values))

    def handshake(self):
        c0c1 = self.read(1 + 1536)
        s1 = struct.pack(">I", 0) + b"\x00" * 4 + os.urandom(1528)
        self.sock.sendall(b"\x03" + s1 + c0c1[1:])
        self.read(1536)
        # Our chunk size goes first: every answer, a refusal too, may be longer than the default 128 bytes.
        self.send_message(2, 1, 0, struct.pack(">I", self.out_chunk))

    def messages(self):
        while True:
            first = self.read(1)[0]
            fmt, csid = first >> 6, first & 0x3F
            if csid == 0:
                csid = 64 + self.read(1)[0]
            elif csid == 1:
                b = self.read(2)
                csid = 64 + b[0] + 256 * b[1]
            state = self.channels.setdefault(csid, {"timestamp": 0, "length": 0, "type": 0, "stream": 0,
                                                    "payload": b"", "extended": False})
            if fmt <= 2:
                ts = int.from_bytes(self.read(3), "big")
                if fmt <= 1:
                    state["length"] = int.from_bytes(self.read(3), "big")
                    state["type"] = self.read(1)[0]
                if fmt == 0:
                    state["stream"] = struct.unpack("<I", self.read(4))[0]
                state["extended"] = ts == 0xFFFFFF
                if state["extended"]:
                    ts = struct.unpack(">I", self.read(4))[0]
                state["timestamp"] = ts if fmt == 0 else state["timestamp"] + ts
            elif state["extended"]:
                self.read(4)
            want = min(self.in_chunk, state["length"] - len(state["payload"]))
            state["payload"] += self.read(want)
            if len(state["payload"]) >= state["length"]:
                payload, state["payload"] = state["payload"], b""
                yield state["type"], state["stream"], state["timestamp"], payload

    def refuse(self, transaction, description):
        record(self.folder, {"event": "refused", "reason": description})
        self.send_command(0, "_error", transaction, None,
                          {"level": "error", "code": "NetConnection.Connect.Rejected", "description": description})
        raise EOFError()

    def refuse_scripted(self, transaction):
        with LOCK:
            form, description = next(self.answers)
        record(self.folder, {"event": "refused", "reason": description[:200].decode("utf-8", "replace")})
        head = amf_encode("_error") + amf_encode(transaction) + amf_encode(None) + b"\x03"
        head += amf_encode_key("level") + amf_encode("error")
        head += amf_encode_key("code") + amf_encode("NetConnection.Connect.Rejected")
        if form == "none":
            payload = head + b"\x00\x00\x09"
        elif form == "number":
            payload = head + amf_encode_key("description") + amf_encode(7) + b"\x00\x00\x09"
        else:
            payload = head + amf_encode_key("description") + amf_encode_bytes(description)
            if form != "tail":
                payload += b"\x00\x00\x09"
        self.send_message(3, 0x14, 0, payload)
        raise EOFError()

    def check_login(self, app, transaction):
        """True when the connect may go on; refuses (and ends the connection) otherwise."""
        if self.mode not in ("adobe", "llnw"):
            return True
        mode = self.mode
        name, _, query = app.partition("?")
        fields = {}
        for part in query.split("&"):
            if part:
                key, _, value = part.partition("=")
                fields[key] = value
        if fields.get("authmod") != mode:
            self.refuse(transaction, "[ AccessManager.Reject ] : [ code=403 need auth; authmod=%s ] : " % mode)
        user = fields.get("user", "")
        if user != self.user:
            record(self.folder, {"event": "login", "user": user, "accepted": False})
            self.refuse(transaction, "[ AccessManager.Reject ] : [ authmod=%s ] : ?reason=nosuchuser" % mode)
        if "response" not in fields:
            if mode == "adobe":
                challenge = "&salt=%s&challenge=%s&opaque=%s" % (SALT, CHALLENGE, OPAQUE)
            else:
                challenge = "&nonce=%s" % NONCE
            self.refuse(transaction, "[ AccessManager.Reject ] : [ authmod=%s ] : ?reason=needauth&user=%s%s"
                        % (mode, user, challenge))
        if mode == "adobe":
            hash1 = base64.b64encode(hashlib.md5((user + SALT + self.password).encode()).digest())
            expected = base64.b64encode(hashlib.md5(hash1 + fields.get("opaque", "").encode() +
                                                    fields.get("challenge", "").encode()).digest()).decode()
        else:
            # HTTP digest in all but name: realm "live", method "publish", the application's instance path.
            def md5hex(text):
                return hashlib.md5(text.encode()).hexdigest()
            hash1 = md5hex("%s:live:%s" % (user, self.password))
            hash2 = md5hex("publish:/" + name + ("" if "/" in name else "/_definst_"))
            expected = md5hex(":".join([hash1, fields.get("nonce", ""), fields.get("nc", ""),
                                        fields.get("cnonce", ""), "auth", hash2]))
        accepted = fields["response"] == expected
        record(self.folder, {"event": "login", "user": user, "accepted": accepted})
        if not accepted:
            self.refuse(transaction, "[ AccessManager.Reject ] : [ authmod=%s ] : ?reason=authfailed" % mode)
        return True

    def run(self):
        self.handshake()
        media_stream = 1
        for type_id, stream_id, timestamp, payload in self.messages():
            if type_id == 1:
                self.in_chunk = struct.unpack(">I", payload[:4])[0] & 0x7FFFFFFF
            elif type_id == 0x14:
                values = amf_decode_all(payload)
                name, transaction = values[0], values[1]
                if name == "connect":
                    info = values[2] if len(values) > 2 and isinstance(values[2], dict) else {}
                    app = info.get("app", "")
                    record(self.folder, {"event": "connect", "app": app, "tcUrl": info.get("tcUrl", "")})
                    if self.answers:
                        self.refuse_scripted(transaction)
                    self.check_login(app, transaction)
                    self.send_message(2, 5, 0, struct.pack(">I", 2500000))
                    self.send_message(2, 6, 0, struct.pack(">IB", 2500000, 2))
                    self.send_command(0, "_result", transaction,
                                      {"fmsVer": "FMS/3,5,7,7009", "capabilities": 31},
                                      {"level": "status", "code": "NetConnection.Connect.Success",
                                       "description": "Connection succeeded.", "objectEncoding": 0})
                elif name == "createStream":
                    self.send_command(0, "_result", transaction, None, media_stream)
                elif name == "publish":
                    publish_name = values[3] if len(values) > 3 else ""
                    record(self.folder, {"event": "publish", "name": publish_name})
                    self.send_command(stream_id, "onStatus", 0, None,
                                      {"level": "status", "code": "NetStream.Publish.Start",
                                       "description": "Publishing."})
                elif name in ("releaseStream", "FCPublish"):
                    self.send_command(0, "_result", transaction, None, None)
            elif type_id == 0x12:
                values = amf_decode_all(payload)
                if values and values[0] == "@setDataFrame":
                    values = values[1:]
                if len(values) >= 2 and values[0] == "onMetaData":
                    record(self.folder, {"event": "metadata", "timestamp": timestamp, "values": values[1]})
            elif type_id in (8, 9):
                record(self.folder, {"event": "media", "type": type_id, "timestamp": timestamp,
                                     "size": len(payload), "head": payload[:2].hex()})


def serve(sock, folder, mode, user, password, answers):
    try:
        Connection(sock, folder, mode, user, password, answers).run()
    except (EOFError, ConnectionError, OSError, ValueError):
        pass
    finally:
        record(folder, {"event": "closed"})
        # Our side ends first and what the client still sends is read away, so that the close is a FIN, not a
        # reset that could discard our last answer before the client has read it.
        try:
            sock.shutdown(socket.SHUT_WR)
            sock.settimeout(2)
            while sock.recv(65536):
                pass
        except OSError:
            pass
        sock.close()


def main():
    port, folder, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    answers = None
    if mode == "scripted":
        script = []
        with open(sys.argv[4]) as f:
            for line in f:
                words = line.split()
                if words:
                    script.append((words[0], base64.b64decode(words[1]) if len(words) > 1 else b""))
        answers = itertools.chain(script, itertools.repeat(script[-1]))
        user = password = ""
    else:
        user = sys.argv[4] if len(sys.argv) > 4 else ""
        password = sys.argv[5] if len(sys.argv) > 5 else ""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    with open(os.path.join(folder, "ready.tmp"), "w") as f:
        f.write("ready\n")
    os.replace(os.path.join(folder, "ready.tmp"), os.path.join(folder, "ready"))
    while True:
        sock, _ = listener.accept()
        threading.Thread(target=serve, args=(sock, folder, mode, user, password, answers), daemon=True).start()


if __name__ == "__main__":
    main()
