#!/usr/bin/python3
"""A stand-in for the update service on 127.0.0.1: answers every GET with one status and body, or, with the mode
"stall", takes the request and never answers. Writes its port to the port file once it listens and each request's
path to the request log.

    version_server.py answer|stall STATUS BODY_FILE PORT_FILE REQUEST_LOG
"""

import http.server
import os
import sys
import time

mode, status, body_path, port_path, log_path = sys.argv[1:6]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log_path, "a") as log:
            log.write(self.path + "\n")
        if mode == "stall":
            time.sleep(3600)
            return
        with open(body_path, "rb") as f:
            body = f.read()
        self.send_response(int(status))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(port_path + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_path + ".part", port_path)
server.serve_forever()
