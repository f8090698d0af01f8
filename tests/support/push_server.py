#!/usr/bin/env python3
"""A stand-in for the maker's push-notification WebSocket service on 127.0.0.1, scripted by the test that runs it.

Usage: push_server.py PORT FOLDER [--tls CERTIFICATE KEY]

Every event is recorded, in order, as one JSON line of FOLDER/events.jsonl:
    {"event": "handshake", "n": N, "path": ..., "user_agent": ...}   an opening request (N counts them from 0)
    {"event": "text", "n": N, "text": ...}                           a text message from the client
    {"event": "binary", "n": N, "size": ...}                         a binary message from the client
    {"event": "closed", "n": N, "code": ...}                         the connection ended (code 1006: no close frame)
Connection N follows plan N of the "connections" list of FOLDER/script.json, or its "default" plan when the list is
shorter (the script is read at every opening request). A plan:
    "reject":  an HTTP status: the opening request is refused with it
    "steps":   a list run in order once the socket is open, each one of
        {"wait_text": K}      wait until the client sent K text messages on this connection (10 s at most)
        {"send": value}       a text message: a string as it is, any other JSON value as its JSON text
        {"send_binary": s}    a binary message of the UTF-8 bytes of s
        {"send_size": K}      a text message of K bytes of "x"
        {"sleep": seconds}
        {"wait_file": path}   wait until the file exists (a relative path is taken in FOLDER; 30 s at most), so
                              that a test can say when a message goes out
        {"close": code}       a close handshake with that code
        {"drop": true}        the TCP connection is cut without a close frame
After its steps a connection stays open until the client goes away.
"""

import asyncio
import http
import json
import os
import ssl
import sys

import websockets
import websockets.legacy.server


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def record(self, event):
        with open(os.path.join(self.folder, "events.jsonl"), "a") as log:
            log.write(json.dumps(event) + "\n")

    def plan(self, n):
        try:
            with open(os.path.join(self.folder, "script.json"), "rb") as f:
                script = json.loads(f.read().decode("utf-8"))
        except (OSError, ValueError):
            script = {}
        connections = script.get("connections", [])
        if n < len(connections):
            return connections[n]
        return script.get("default", {})


def make_protocol(recorder):
    class Protocol(websockets.legacy.server.WebSocketServerProtocol):
        async def process_request(self, path, request_headers):
            self.n = recorder.count
            recorder.count += 1
            self.plan = recorder.plan(self.n)
            self.texts = 0
            self.text_arrived = asyncio.Event()
            recorder.record({"event": "handshake", "n": self.n, "path": path,
                             "user_agent": request_headers.get("User-Agent", "")})
            if "reject" in self.plan:
                return http.HTTPStatus(int(self.plan["reject"])), [], b"refused\n"
            return None

    return Protocol


async def read_all(ws, recorder):
    try:
        async for message in ws:
            if isinstance(message, str):
                recorder.record({"event": "text", "n": ws.n, "text": message})
                ws.texts += 1
                ws.text_arrived.set()
            else:
                recorder.record({"event": "binary", "n": ws.n, "size": len(message)})
    except websockets.ConnectionClosed:
        pass


async def wait_texts(ws, count):
    loop = asyncio.get_running_loop()
    deadline = loop.time() + 10
    while ws.texts < count and loop.time() < deadline:
        ws.text_arrived.clear()
        try:
            await asyncio.wait_for(ws.text_arrived.wait(), max(0.01, deadline - loop.time()))
        except asyncio.TimeoutError:
            pass


async def wait_file(path):
    loop = asyncio.get_running_loop()
    deadline = loop.time() + 30
    while not os.path.exists(path) and loop.time() < deadline:
        await asyncio.sleep(0.01)


def make_handler(recorder):
    async def handler(ws):
        reader = asyncio.create_task(read_all(ws, recorder))
        try:
            for step in ws.plan.get("steps", []):
                if "wait_text" in step:
                    await wait_texts(ws, int(step["wait_text"]))
                elif "send" in step:
                    value = step["send"]
                    await ws.send(value if isinstance(value, str) else json.dumps(value))
                elif "send_binary" in step:
                    await ws.send(step["send_binary"].encode("utf-8"))
                elif "send_size" in step:
                    await ws.send("x" * int(step["send_size"]))
                elif "wait_file" in step:
                    await wait_file(os.path.join(recorder.folder, step["wait_file"]))
                elif "sleep" in step:
                    await asyncio.sleep(float(step["sleep"]))
                elif "close" in step:
                    await ws.close(code=int(step["close"]))
                elif step.get("drop"):
                    ws.transport.abort()
        except websockets.ConnectionClosed:
            pass
        await ws.wait_closed()
        await reader
        recorder.record({"event": "closed", "n": ws.n, "code": ws.close_code})

    return handler


def mark_ready(folder):
    """Tells the test that this process, and no other, listens on the port: written only after the bind."""
    with open(os.path.join(folder, "ready.tmp"), "w") as f:
        f.write(str(os.getpid()))
    os.replace(os.path.join(folder, "ready.tmp"), os.path.join(folder, "ready"))


async def serve(port, folder, tls):
    recorder = Recorder(folder)
    context = None
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
    async with websockets.serve(make_handler(recorder), "127.0.0.1", port, ssl=context,
                                create_protocol=make_protocol(recorder), ping_interval=None,
                                max_size=4 << 20):
        mark_ready(folder)
        await asyncio.Future()


def main():
    port = int(sys.argv[1])
    folder = sys.argv[2]
    tls = None
    if len(sys.argv) >= 6 and sys.argv[3] == "--tls":
        tls = (sys.argv[4], sys.argv[5])
    asyncio.run(serve(port, folder, tls))


if __name__ == "__main__":
    main()
