#!/usr/bin/env python3
"""The maker's web site as far as the connect page goes, on 127.0.0.1, for the connect page tests. Started as
"connect_page_server.py <port> <folder>" (test_support::PythonServer); <folder>/ready is written once the port is
bound.

Pages are the files under <folder>/pages ("/streaming_services/5/" is <folder>/pages/streaming_services/5/index.html).
What the connect page's path answers can be scripted by files the test writes:
  <folder>/status      a number: that status, with a short HTML body, in place of the page
  <folder>/location    an address: 302 to it, in place of the page
Every request's path goes as a line into <folder>/requests.log."""

import http.server
import os
import sys

port = int(sys.argv[1])
folder = sys.argv[2]
pages = os.path.join(folder, "pages")
os.makedirs(pages, exist_ok=True)
CONNECT_PAGE = "/streaming_services/5/"


def scripted(name):
    try:
        with open(os.path.join(folder, name)) as source:
            return source.read().strip()
    except OSError:
        return ""


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=pages, **kwargs)

    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        if self.path == CONNECT_PAGE:
            status, location = scripted("status"), scripted("location")
            if location:
                self.answer(302, b"", [("Location", location)])
                return
            if status:
                self.answer(int(status), b"<html><body><h1>Server error</h1></body></html>",
                            [("Content-Type", "text/html")])
                return
        super().do_GET()

    def answer(self, code, body, headers):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
with open(os.path.join(folder, "ready"), "w") as ready:
    ready.write("ready")
server.serve_forever()
