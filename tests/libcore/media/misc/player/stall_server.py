#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 that serves one file and stops sending in the middle of it, for the stream player's
tests of a stream that stalls after it started playing.

Usage: stall_server.py PORT FOLDER FILE OFFSET

Every GET is answered with FILE (ranges honoured, so a reader may fetch the index at the end of a movie first).
A range that starts before OFFSET sends the bytes up to OFFSET and then nothing more, holding the connection
until the client goes away; a range that starts at or after OFFSET is sent whole. Each request is written to
FOLDER/requests.log as "GET PATH RANGE".
"""

import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        data = self.server.data
        size = len(data)
        header = self.headers.get("Range", "")
        with open(os.path.join(self.server.folder, "requests.log"), "a") as log:
            log.write("GET %s %s\n" % (self.path, header))
        start = 0
        if header.startswith("bytes="):
            first = header[len("bytes="):].split("-")[0]
            start = int(first) if first else 0
        if start >= size:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        try:
            if header:
                self.send_response(206)
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
            else:
                self.send_response(200)
            self.send_header("Accept-Ranges", "bytes")
            self.send_header("Content-Type", "video/mp4")
            self.send_header("Content-Length", str(size - start))
            self.end_headers()
            stall = self.server.offset
            if start >= stall:
                self.wfile.write(data[start:])
                self.wfile.flush()
                return
            self.wfile.write(data[start:stall])
            self.wfile.flush()
            self.connection.settimeout(0.2)
            while True:
                try:
                    if self.connection.recv(1) == b"":
                        return
                except OSError as error:
                    if "timed out" not in str(error):
                        return
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    port, folder, path, offset = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.folder = folder
    with open(path, "rb") as source:
        server.data = source.read()
    server.offset = offset
    open(os.path.join(folder, "ready"), "w").close()
    server.serve_forever()


if __name__ == "__main__":
    main()
