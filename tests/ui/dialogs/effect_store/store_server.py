#!/usr/bin/env python3
"""A stand-in for the effect store, started as "store_server.py <port> <folder>": it serves the files of
<folder>/files on 127.0.0.1:<port>, "/effects/store/" from <folder>/files/store.html, and answers these itself:
  /move301?to=<address>, /move302?to=<address>: 301 or 302 to the address (302 with a small body);
  /loop?n=<k>: 301 to /loop?n=<k+1>, without end;
  /silent: headers and the first bytes of an archive, then nothing for a minute;
  /endless: a body of zeros that never ends;
  /gone: the connection is closed before any answer.
Every request's path goes as a line into <folder>/requests.log. <folder>/ready is written once the port is bound."""

import http.server
import os
import sys
import time
import urllib.parse

port = int(sys.argv[1])
folder = sys.argv[2]
files = os.path.join(folder, "files")
os.makedirs(files, exist_ok=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=files, **kwargs)

    def moved(self, code, target, body=b""):
        self.send_response(code)
        self.send_header("Location", target)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        parsed = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(parsed.query)
        if parsed.path in ("/move301", "/move302"):
            target = query.get("to", [""])[0]
            if parsed.path == "/move301":
                self.moved(301, target)
            else:
                self.moved(302, target, b"<html>moved</html>")
            return
        if parsed.path == "/loop":
            n = int(query.get("n", ["0"])[0])
            self.moved(301, "/loop?n=%d" % (n + 1))
            return
        if parsed.path == "/silent":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"PK\x03\x04")
            self.wfile.flush()
            time.sleep(60)
            return
        if parsed.path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            block = b"\0" * 65536
            try:
                while True:
                    self.wfile.write(block)
            except OSError:
                pass
            return
        if parsed.path == "/gone":
            self.close_connection = True
            self.connection.close()
            return
        if parsed.path == "/effects/store/":
            self.path = "/store.html"
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
server.daemon_threads = True
with open(os.path.join(folder, "ready"), "w") as ready:
    ready.write("ready")
server.serve_forever()
