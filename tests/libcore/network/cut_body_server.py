#!/usr/bin/env python3
"""An HTTP peer on 127.0.0.1 whose answers break off: every GET /cut/SENT/TOTAL/NAME gets a 200 that announces
TOTAL bytes, SENT bytes of it (generated as they go, never held), and then the connection is closed.

Usage: cut_body_server.py        (prints the port it listens on as its first line)
"""

import socket
import sys
import threading

BLOCK = b"c" * (64 * 1024)


def serve(conn):
    with conn:
        try:
            request = b""
            while b"\r\n\r\n" not in request:
                piece = conn.recv(4096)
                if not piece:
                    return
                request += piece
            parts = request.split(b" ", 2)[1].decode().strip("/").split("/")
            if len(parts) != 4 or parts[0] != "cut":
                conn.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                return
            sent, total = int(parts[1]), int(parts[2])
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % total)
            while sent > 0:
                n = min(sent, len(BLOCK))
                conn.sendall(BLOCK[:n])
                sent -= n
        except OSError:
            pass


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
