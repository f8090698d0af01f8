#!/usr/bin/env python3
"""The update service as the version check asks it, on 127.0.0.1.

python3 update_service.py PORT FOLDER ANSWER

ANSWER is "version:V" (200 with {"version": "V"}), "error" (500) or "stall" (the request is read and never
answered). Every request path is appended to FOLDER/requests.log; FOLDER/ready is written once the port is bound.
"""

import json
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(self.server.folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        answer = self.server.answer
        if answer == "stall":
            self.server.stop.wait(60)
            return
        if answer.startswith("version:"):
            body = json.dumps({"version": answer[len("version:"):]}).encode()
            status = 200
        else:
            body = b"{}"
            status = 500
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False


def main():
    port, folder, answer = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    server = Server(("127.0.0.1", port), Handler)
    server.folder = folder
    server.answer = answer
    server.stop = threading.Event()
    with open(os.path.join(folder, "ready"), "w") as ready:
        ready.write("ready\n")
    server.serve_forever()


if __name__ == "__main__":
    main()
