#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 that misbehaves on purpose, for the tests of the program's download limits.

Usage: scripted_http_server.py PORT FOLDER

  /endless              200, a chunked body that never ends (64 KiB chunks) until the client goes away
  /sized/N              200, a body of N bytes with its Content-Length
  /chunked/N            200, a chunked body of N bytes in all, without a Content-Length
  /stall/N              200, a Content-Length of N + 1 MiB, N bytes, then silence until the client goes away
  /stall/N/MS           the same, the N bytes sent MS milliseconds after the header (a client that reports its
                        progress at most every so often hears of them)
  /file/NAME            200, the bytes of FOLDER/NAME (NAME without "/")
  /cut/NAME             200, a Content-Length of the size of FOLDER/NAME, the first half of it, then the connection
                        is closed
  /redirect?to=URL      302 to URL (percent-decoded)
Every other path answers 404. Each request is written to FOLDER/requests.log as "METHOD PATH", and to
FOLDER/agents.log as "PATH<TAB>USER-AGENT" (empty when the header is absent).
"""

import os
import socketserver
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CHUNK = 64 * 1024


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        with open(os.path.join(self.server.folder, "requests.log"), "a") as log:
            log.write("GET %s\n" % self.path)
        with open(os.path.join(self.server.folder, "agents.log"), "a") as log:
            log.write("%s\t%s\n" % (self.path, self.headers.get("User-Agent", "")))
        path, _, query = self.path.partition("?")
        parts = path.strip("/").split("/")
        try:
            if parts == ["redirect"]:
                self.redirect(urllib.parse.parse_qs(query).get("to", [""])[0])
            elif len(parts) == 2 and parts[0] == "cut" and parts[1] not in ("", ".", ".."):
                self.cut(parts[1])
            elif parts == ["endless"]:
                self.chunked(None)
            elif len(parts) == 2 and parts[0] == "sized":
                self.sized(int(parts[1]))
            elif len(parts) == 2 and parts[0] == "chunked":
                self.chunked(int(parts[1]))
            elif len(parts) == 2 and parts[0] == "stall":
                self.stall(int(parts[1]))
            elif len(parts) == 3 and parts[0] == "stall":
                self.stall(int(parts[1]), int(parts[2]))
            elif len(parts) == 2 and parts[0] == "file" and parts[1] not in ("", ".", ".."):
                self.file(parts[1])
            else:
                self.answer(404, b"not found")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def answer(self, code, body):
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def sized(self, total):
        self.send_response(200)
        self.send_header("Content-Length", str(total))
        self.end_headers()
        block = b"s" * CHUNK
        while total > 0:
            n = min(total, CHUNK)
            self.wfile.write(block[:n])
            total -= n

    def chunked(self, total):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        block = b"e" * CHUNK
        while total is None or total > 0:
            n = CHUNK if total is None else min(total, CHUNK)
            self.wfile.write(b"%x\r\n" % n + block[:n] + b"\r\n")
            if total is not None:
                total -= n
        self.wfile.write(b"0\r\n\r\n")

    def stall(self, sent, delay_ms=0):
        self.send_response(200)
        self.send_header("Content-Length", str(sent + 1024 * 1024))
        self.end_headers()
        self.wfile.flush()
        time.sleep(delay_ms / 1000.0)
        self.wfile.write(b"t" * sent)
        self.wfile.flush()
        # Silence, while watching for the client to close its end.
        self.connection.settimeout(0.2)
        while True:
            try:
                if self.connection.recv(1) == b"":
                    return
            except OSError as error:
                if "timed out" not in str(error):
                    return

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def cut(self, name):
        with open(os.path.join(self.server.folder, name), "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        self.close_connection = True

    def file(self, name):
        with open(os.path.join(self.server.folder, name), "rb") as f:
            self.answer(200, f.read())


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    server = Server(("127.0.0.1", port), Handler)
    server.folder = folder
    server.serve_forever()


if __name__ == "__main__":
    main()
