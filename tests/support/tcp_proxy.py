#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that can stop reading what its clients send.

    python3 tcp_proxy.py <port> <folder> <target port>

Every connection to <port> is forwarded to 127.0.0.1:<target port>, both ways. While the file <folder>/stall
exists the proxy reads nothing from its clients, and its receive buffer is small, so a sender soon blocks: a
reader that stops, without the connection dropping. Removing the file lets everything through again. The
counts of bytes forwarded from the clients are written to <folder>/forwarded.
"""

import os
import selectors
import socket
import sys
import time

port = int(sys.argv[1])
folder = sys.argv[2]
target = int(sys.argv[3])
stall_marker = os.path.join(folder, "stall")

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
# Accepted sockets inherit it: the window the sender sees stays small.
listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
listener.bind(("127.0.0.1", port))
listener.listen(8)
listener.setblocking(False)

selector = selectors.DefaultSelector()
selector.register(listener, selectors.EVENT_READ, None)
peers = {}
forwarded = 0

with open(os.path.join(folder, "ready"), "w") as ready:
    ready.write("ready\n")


def close(sock):
    other = peers.pop(sock, None)
    for s in (sock, other):
        if s is None:
            continue
        peers.pop(s, None)
        try:
            selector.unregister(s)
        except (KeyError, ValueError):
            pass
        s.close()


last_written = -1
while True:
    stalled = os.path.exists(stall_marker)
    for key, _ in selector.select(timeout=0.05):
        sock = key.fileobj
        if sock is listener:
            client, _ = listener.accept()
            upstream = socket.create_connection(("127.0.0.1", target))
            client.setblocking(True)
            upstream.setblocking(True)
            peers[client] = upstream
            peers[upstream] = client
            selector.register(client, selectors.EVENT_READ, "client")
            selector.register(upstream, selectors.EVENT_READ, "server")
            continue
        if key.data == "client" and stalled:
            continue
        try:
            data = sock.recv(65536)
        except OSError:
            data = b""
        if not data:
            close(sock)
            continue
        try:
            peers[sock].sendall(data)
        except (OSError, KeyError):
            close(sock)
            continue
        if key.data == "client":
            forwarded += len(data)
    if stalled:
        time.sleep(0.05)
    if forwarded != last_written:
        with open(os.path.join(folder, "forwarded.tmp"), "w") as out:
            out.write(str(forwarded))
        os.replace(os.path.join(folder, "forwarded.tmp"), os.path.join(folder, "forwarded"))
        last_written = forwarded
