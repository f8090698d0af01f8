#!/usr/bin/env python3
"""A Motion-JPEG camera on 127.0.0.1 for the tests of the MJPEG stream: one multipart/x-mixed-replace response per
request, shaped by the query string.

Usage: mjpeg_server.py PORT FOLDER

Query parameters (any path):
  boundary=NAME   the boundary (default "myboundary"); quoted=1 writes it between quotation marks
  noboundary=1    a multipart Content-Type without a boundary parameter
  count=N         N pictures, then the connection is closed (default: endless)
  fps=F           pictures a second (default 25)
  ts=START        X-Timestamp of the first picture, STEP (default 40) more for each next; ts=none: no header
  step=STEP
  pair=1          every two parts go out in one write
  split=1         each delimiter is written in two halves, 50 ms apart
  huge=N          first a part claiming Content-Length 2147483648 that sends N zero bytes and never ends its
                  picture, then the normal parts
  junk=N          first a delimiter followed by N bytes without a blank line, then the normal parts
  silent=1        the headers, then nothing until the client goes away
  status=CODE     answer CODE (401 adds a Basic challenge) with a short text body
  auth=USER:PASS  answer 401 unless Basic credentials match
  basic=TOKEN     the same with the base64 token of "USER:PASS" (the address then does not carry the password)
Pictures are FOLDER/frame.jpg when it exists, else "FF D8 picture-<i> FF D9" (i from 0). Each request is written to
FOLDER/requests.log as "<time.time()>\t<path>\t<Authorization header or ->".
"""

import base64
import os
import socket
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        with open(os.path.join(self.server.folder, "requests.log"), "a") as log:
            log.write("%f\t%s\t%s\n" % (time.time(), self.path, self.headers.get("Authorization", "-")))
        query = urllib.parse.parse_qs(urllib.parse.urlparse(self.path).query)
        q = {k: v[0] for k, v in query.items()}
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if "status" in q:
                return self.refuse(int(q["status"]))
            if "auth" in q or "basic" in q:
                token = q["basic"] if "basic" in q else base64.b64encode(q["auth"].encode()).decode()
                if self.headers.get("Authorization", "") != "Basic " + token:
                    return self.refuse(401)
            self.stream(q)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def refuse(self, code):
        body = b"refused\n"
        self.send_response(code)
        if code == 401:
            self.send_header("WWW-Authenticate", 'Basic realm="camera"')
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def picture(self, i):
        path = os.path.join(self.server.folder, "frame.jpg")
        if os.path.exists(path):
            with open(path, "rb") as f:
                return f.read()
        return b"\xff\xd8" + ("picture-%d" % i).encode() + b"\xff\xd9"

    def stream(self, q):
        boundary = q.get("boundary", "myboundary")
        self.send_response(200)
        if "noboundary" in q:
            self.send_header("Content-Type", "multipart/x-mixed-replace")
        elif "quoted" in q:
            self.send_header("Content-Type", 'multipart/x-mixed-replace; boundary="%s"' % boundary)
        else:
            self.send_header("Content-Type", "multipart/x-mixed-replace; boundary=%s" % boundary)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        self.wfile.flush()
        if "silent" in q:
            while True:
                time.sleep(0.2)
                # A closed peer shows as a readable socket with no data.
                self.connection.settimeout(0)
                try:
                    if self.connection.recv(1) == b"":
                        return
                except BlockingIOError:
                    pass
        delimiter = ("--%s\r\n" % boundary).encode()
        if "huge" in q:
            self.wfile.write(delimiter + b"Content-Type: image/jpeg\r\nContent-Length: 2147483648\r\n\r\n")
            left = int(q["huge"])
            block = b"\0" * 65536
            while left > 0:
                n = min(left, len(block))
                self.wfile.write(block[:n])
                left -= n
            self.wfile.write(b"\r\n")
        if "junk" in q:
            left = int(q["junk"])
            self.wfile.write(delimiter)
            block = b"x" * 65536
            while left > 0:
                n = min(left, len(block))
                self.wfile.write(block[:n])
                left -= n
            self.wfile.write(b"\r\n")
        self.wfile.flush()
        count = int(q["count"]) if "count" in q else None
        period = 1.0 / float(q.get("fps", "25"))
        ts = q.get("ts", "1000")
        step = int(q.get("step", "40"))
        i = 0
        pending = b""
        while count is None or i < count:
            jpeg = self.picture(i)
            headers = "Content-Type: image/jpeg\r\nContent-Length: %d\r\n" % len(jpeg)
            if ts != "none":
                headers += "X-Timestamp: %d\r\n" % (int(ts) + i * step)
            part = headers.encode() + b"\r\n" + jpeg + b"\r\n"
            if "split" in q:
                half = len(delimiter) // 2
                self.wfile.write(delimiter[:half])
                self.wfile.flush()
                time.sleep(0.05)
                self.wfile.write(delimiter[half:] + part)
                self.wfile.flush()
            elif "pair" in q:
                pending += delimiter + part
                if i % 2 == 1:
                    self.wfile.write(pending)
                    self.wfile.flush()
                    pending = b""
            else:
                self.wfile.write(delimiter + part)
                self.wfile.flush()
            i += 1
            time.sleep(period)
        if pending:
            self.wfile.write(pending)
        self.wfile.flush()


def mark_ready(folder):
    """Tells the test that this process, and no other, listens on the port: written only after the bind."""
    with open(os.path.join(folder, "ready.tmp"), "w") as f:
        f.write(str(os.getpid()))
    os.replace(os.path.join(folder, "ready.tmp"), os.path.join(folder, "ready"))


def main():
    port = int(sys.argv[1])
    folder = sys.argv[2]
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.folder = folder
    mark_ready(folder)
    server.serve_forever()


if __name__ == "__main__":
    main()
