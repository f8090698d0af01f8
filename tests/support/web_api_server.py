#!/usr/bin/env python3
"""A stand-in for the maker's web API on 127.0.0.1, scripted by the test that runs it.

Usage: web_api_server.py PORT FOLDER

Every request is recorded, in arrival order, as one JSON line of FOLDER/requests.jsonl:
    {"path": ..., "method": ..., "content_type": ..., "user_agent": ..., "body": <base64 of the body bytes>,
     "client_port": <the client's port>}
and answered by the first rule of FOLDER/script.json that matches it and has uses left; without a matching rule
the answer is {"result": {"status": "success"}}. The script is read again for every request (the test rewrites
it between commands; a new script starts every rule's count afresh). A rule:
    "path":     the request path must be this (optional)
    "command":  "command"."type" of the request body must be this (optional)
    "token":    "access_token" of the request body must be this (optional; "" for a request without one)
    "data":     an object: each of its fields must equal that field of the request's "command"."data" (optional)
    "times":    how many requests the rule answers (optional, unlimited by default)
    "status":   the HTTP status (200 by default)
    "delay":    seconds to wait before answering
    one of the answers:
      "result":  an object, answered as {"result": <it>}
      "json":    any JSON value, answered as it is
      "text":    a text, answered as its UTF-8 bytes
      "size":    N: a body of N bytes of "x" with its Content-Length, sent in 64 KiB pieces
      "trickle": [N, S]: N bytes of "x" announced, one byte every S seconds
      "stall":   true: headers of a 1 MiB body and no byte of it, until the client goes away
      "reset":   true: the connection is reset without any answer
    "twitch_games": N: the Twitch game names answer ("get_game_from_twitch") made from the request: N names
               "<the request's game text> #<k>", k from 1 (see streaming_editors_rule)
    "serial":  N: the answer's "result"."data"."id" is the text of N + the number of requests the rule answered
               before, and its "time" the current UTC time ("YYYY-MM-DDTHH:MM:SSZ"): one id for each message sent
    "relay":   {"outbox": FOLDER, "from": USER_ID}: as the service passes a sent message on to its other
               member, a "channel_message" push with the request's "channel" and "text" and the answer's "id" and
               "time" (from "result"."data"), sent by USER_ID, is handed to the messaging stand-in whose outbox
               folder that is (see messaging_server.py)
    "youtube_categories": [[ID, TITLE], ...]: YouTube's video categories, answered as the service answers
               "get_video_categories_from_youtube": {"result": {"status": "success", "data": {"video_categories":
               [{"id": ID, "name": TITLE}, ...]}}}, in the order given; with "youtube_token": T beside it, a request
               whose "command"."data"."token" is not T is answered {"result": {"status": "access_denied"}}
The server keeps connections alive (HTTP/1.1), as the real service does.
"""

import base64
import hashlib
import json
import os
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CHUNK = 64 * 1024


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def setup(self):
        super().setup()
        # Headers and body go out in writes of their own; without this each answer waits for a delayed ACK.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def do_GET(self):
        self.handle_request(b"")

    def handle_one_request(self):
        # Qt writes a request's headers and its body separately, and holds the body back until the headers are
        # acknowledged: acknowledge every segment as it comes, as a busy server does, rather than after the
        # delayed-ACK time. (The kernel drops out of this mode by itself, so it is asked for again each time.)
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        except OSError:
            pass
        super().handle_one_request()

    def do_POST(self):
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        self.handle_request(body)

    def handle_request(self, body):
        server = self.server
        record = {
            "path": self.path,
            "method": self.command,
            "content_type": self.headers.get("Content-Type") or "",
            "user_agent": self.headers.get("User-Agent") or "",
            "body": base64.b64encode(body).decode("ascii"),
            "client_port": self.client_address[1],
            "via": self.headers.get("Via") or "",
        }
        with server.lock:
            with open(os.path.join(server.folder, "requests.jsonl"), "a") as log:
                log.write(json.dumps(record) + "\n")
        rule = serial_rule(server.pick(self.path, body))
        rule = streaming_editors_rule(rule, body)
        rule = youtube_categories_rule(rule, body)
        if rule.get("relay"):
            relay(rule, body)
        try:
            self.answer(rule)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def answer(self, rule):
        if rule.get("delay"):
            time.sleep(float(rule["delay"]))
        if rule.get("reset"):
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            return
        status = int(rule.get("status", 200))
        if "size" in rule:
            total = int(rule["size"])
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(total))
            self.end_headers()
            block = b"x" * CHUNK
            while total > 0:
                piece = block[: min(total, CHUNK)]
                self.wfile.write(piece)
                total -= len(piece)
            return
        if "trickle" in rule:
            count, pause = rule["trickle"]
            self.send_response(status)
            self.send_header("Content-Length", str(int(count)))
            self.end_headers()
            for _ in range(int(count)):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(float(pause))
            return
        if rule.get("stall"):
            self.send_response(status)
            self.send_header("Content-Length", str(1 << 20))
            self.end_headers()
            self.wfile.flush()
            # Until the client closes: a read returns nothing then.
            self.connection.settimeout(None)
            try:
                while self.connection.recv(1024):
                    pass
            except OSError:
                pass
            self.close_connection = True
            return
        if "text" in rule:
            payload = rule["text"].encode("utf-8")
        elif "json" in rule:
            payload = json.dumps(rule["json"]).encode("utf-8")
        else:
            payload = json.dumps({"result": rule.get("result", {"status": "success"})}).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, folder):
        super().__init__(("127.0.0.1", port), Handler)
        self.folder = folder
        self.lock = threading.Lock()
        self.script_digest = None
        self.uses = {}

    def pick(self, path, body):
        try:
            parsed = json.loads(body.decode("utf-8"))
            command = parsed.get("command", {}).get("type")
            token = parsed.get("access_token") or ""
            data = parsed.get("command", {}).get("data", {})
            if not isinstance(data, dict):
                data = {}
        except (ValueError, AttributeError, UnicodeDecodeError):
            command = None
            token = None
            data = {}
        with self.lock:
            try:
                with open(os.path.join(self.folder, "script.json"), "rb") as f:
                    text = f.read()
            except OSError:
                text = b"[]"
            digest = hashlib.sha1(text).hexdigest()
            if digest != self.script_digest:
                self.script_digest = digest
                self.uses = {}
            try:
                rules = json.loads(text.decode("utf-8"))
            except ValueError:
                rules = []
            for index, rule in enumerate(rules):
                if "path" in rule and rule["path"] != path:
                    continue
                if "command" in rule and rule["command"] != command:
                    continue
                if "token" in rule and rule["token"] != token:
                    continue
                if "data" in rule and any(data.get(key) != value for key, value in rule["data"].items()):
                    continue
                used = self.uses.get(index, 0)
                if "times" in rule and used >= int(rule["times"]):
                    continue
                self.uses[index] = used + 1
                return dict(rule, uses_before=used) if "serial" in rule else rule
        return {}


def serial_rule(rule):
    """A "serial" rule as the "result" it stands for: the next id, stamped with the time now."""
    if "serial" not in rule:
        return rule
    made = dict(rule)
    serial = int(made.pop("serial")) + int(made.pop("uses_before", 0))
    result = dict(made.get("result", {"status": "success"}))
    data = dict(result.get("data", {}))
    data["id"] = str(serial)
    data["time"] = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())
    result["data"] = data
    made["result"] = result
    return made


# The streaming editors' commands: answers made from what the request asked for.
def streaming_editors_rule(rule, body):
    """A "twitch_games" rule as the "result" it stands for, with names made of the request's game text."""
    if "twitch_games" not in rule:
        return rule
    try:
        game = json.loads(body.decode("utf-8")).get("command", {}).get("data", {}).get("game", "")
    except (ValueError, AttributeError, UnicodeDecodeError):
        game = ""
    if not isinstance(game, str):
        game = ""
    made = dict(rule)
    del made["twitch_games"]
    names = ["%s #%d" % (game, k) for k in range(1, int(rule["twitch_games"]) + 1)]
    made["result"] = {"status": "success", "data": {"games": names}}
    return made


def relay(rule, body):
    """Writes the push of a sent message into the messaging stand-in's outbox, renamed in whole."""
    try:
        sent = json.loads(body.decode("utf-8")).get("command", {}).get("data", {})
    except (ValueError, AttributeError, UnicodeDecodeError):
        return
    answer = rule.get("result", {}).get("data", {})
    push = {"command": "channel_message",
            "data": {"id": answer.get("id", ""), "time": answer.get("time", ""), "message": sent.get("text", ""),
                     "channel": sent.get("channel", ""), "from": {"user_id": rule["relay"].get("from", "")}}}
    outbox = rule["relay"]["outbox"]
    os.makedirs(outbox, exist_ok=True)
    name = "relay-%.6f-%d.json" % (time.time(), os.getpid())
    temporary = os.path.join(os.path.dirname(outbox.rstrip("/")), "." + name)
    with open(temporary, "w") as f:
        json.dump({"actions": [{"send": push}]}, f)
    os.replace(temporary, os.path.join(outbox, name))


# YouTube's video categories.
def youtube_categories_rule(rule, body):
    """The rule with its "youtube_categories" made into the answer of the categories command."""
    if "youtube_categories" not in rule:
        return rule
    answered = dict(rule)
    categories = answered.pop("youtube_categories")
    if "youtube_token" in answered:
        try:
            token = json.loads(body.decode("utf-8")).get("command", {}).get("data", {}).get("token")
        except (ValueError, AttributeError, UnicodeDecodeError):
            token = None
        if token != answered.pop("youtube_token"):
            answered["result"] = {"status": "access_denied"}
            return answered
    answered["result"] = {"status": "success", "data": {"video_categories": [
        {"id": str(identifier), "name": title} for identifier, title in categories]}}
    return answered


def mark_ready(folder):
    """Tells the test that this process, and no other, listens on the port: written only after the bind."""
    with open(os.path.join(folder, "ready.tmp"), "w") as f:
        f.write(str(os.getpid()))
    os.replace(os.path.join(folder, "ready.tmp"), os.path.join(folder, "ready"))


def main():
    port = int(sys.argv[1])
    folder = sys.argv[2]
    server = Server(port, folder)
    mark_ready(folder)
    server.serve_forever()


if __name__ == "__main__":
    main()
