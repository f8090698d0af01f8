#!/usr/bin/env python3
"""http.server serving <folder>/pages on 127.0.0.1:<port> for the HTML notification tests, started as
"pages_server.py <port> <folder>". Every request's path goes as a line into <folder>/requests.log;
/redirect?to=<address> answers 302 to the address. <folder>/ready is written once the port is bound."""

import http.server
import os
import sys
import urllib.parse

port = int(sys.argv[1])
folder = sys.argv[2]
pages = os.path.join(folder, "pages")
os.makedirs(pages, exist_ok=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=pages, **kwargs)

    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        parsed = urllib.parse.urlparse(self.path)
        if parsed.path == "/redirect":
            target = urllib.parse.parse_qs(parsed.query).get("to", [""])[0]
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        super().do_GET()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
with open(os.path.join(folder, "ready"), "w") as ready:
    ready.write("ready")
server.serve_forever()
