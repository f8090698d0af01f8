#!/usr/bin/env python3
"""The web-video resolver of the tests, on 127.0.0.1.

usage: webvideo_resolver.py <answers folder> <port file> <request log>

The address of a request tells what to do:
  POST /answer/<name>  checks the form and its signature and answers <answers folder>/<name>.json
                       (403 "bad request: ..." when the form or the signature is wrong)
  POST /html           answers a web page, as a captive portal or a broken resolver would
  POST or GET /sleep   reads the request and never answers
Every request's form, as decoded, is appended to the request log as one JSON line. The signing text comes from
the environment variable VZ_WEBVIDEO_SIGNING_TEXT. The chosen port is written to the port file once the server
listens.
"""

import hashlib
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse

ANSWERS, PORT_FILE, REQUEST_LOG = sys.argv[1], sys.argv[2], sys.argv[3]
SECRET = os.environ["VZ_WEBVIDEO_SIGNING_TEXT"]
LOG_LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="application/json"):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/sleep":
            time.sleep(3600)
            return
        self.answer(404, "no such path")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        text = self.rfile.read(length).decode("utf-8", "replace")
        try:
            form = urllib.parse.parse_qs(text, keep_blank_values=True, strict_parsing=True)
        except ValueError:
            form = {}
        with LOG_LOCK:
            with open(REQUEST_LOG, "a") as log:
                log.write(json.dumps({"path": self.path, "form": form}) + "\n")
        if self.path == "/sleep":
            time.sleep(3600)
            return
        if self.path == "/html":
            self.answer(200, "<html><body>Please sign in</body></html>", "text/html")
            return
        if not self.path.startswith("/answer/"):
            self.answer(404, "no such resolver path")
            return
        fields = {k: v for k, v in form.items()}
        if sorted(fields) != ["lang", "os", "sig", "url", "version"] or any(len(v) != 1 for v in fields.values()):
            self.answer(403, "bad request: fields " + ",".join(sorted(fields)))
            return
        value = {k: v[0] for k, v in fields.items()}
        expected = hashlib.sha1(
            (value["os"] + value["version"] + value["lang"] + value["url"] + SECRET).encode("utf-8")).hexdigest()
        if value["os"] != "mac" or value["sig"] != expected:
            self.answer(403, "bad request: signature")
            return
        name = self.path[len("/answer/"):]
        try:
            with open(os.path.join(ANSWERS, name + ".json")) as f:
                self.answer(200, f.read())
        except OSError:
            self.answer(404, "no such answer")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORT_FILE + ".part", PORT_FILE)
server.serve_forever()
