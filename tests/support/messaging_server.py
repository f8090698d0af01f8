#!/usr/bin/env python3
"""A stand-in for the maker's messaging WebSocket service on 127.0.0.1, scripted by the test that runs it.

Usage: messaging_server.py PORT FOLDER [--tls CERTIFICATE KEY]

With --tls the server speaks wss:// with that certificate (PEM files), else plain ws://.

Everything that happens is recorded, in order, as one JSON line of FOLDER/events.jsonl, each with "conn" (the
connection's number, from 1):
    {"kind": "handshake", "path": ..., "user_agent": ..., "origin": ..., "refused": HTTP status or 0}
    {"kind": "open"}
    {"kind": "text", "text": ...}               a text frame the client sent
    {"kind": "binary", "size": N}               a binary frame the client sent
    {"kind": "ping", "size": N}                 a ping the client sent (answered with a pong, as any server does)
    {"kind": "closed", "code": N, "reason": ...} the connection ended (1006: without a closing handshake)

What the server does is read from FOLDER/script.json at every handshake and every text message: a list of rules,
the first one that matches and has uses left is applied:
    "on":      "handshake" (before the upgrade), "open" (right after it), or the "command" word of a text message
               the client sent ("*" for any text, also text that is not JSON)
    "times":   how many times the rule applies (optional, unlimited by default)
    "refuse":  HTTP status: the handshake is answered with it and no upgrade ("handshake" rules only)
    "actions": a list, run in order:
        {"send": text or any JSON value}   a text frame: a text as it is, anything else as compact JSON
        {"send_binary": N}                 a binary frame of N bytes
        {"send_size": N}                   a text frame of N bytes of "x"
        {"delay": seconds}
        {"close": code, "reason": text}    the closing handshake
        {"drop": true}                     the TCP connection is cut without a closing handshake
Without a matching rule an "authorization" message is answered {"command": "authorization", "result": {"status":
"success", "data": {"code": 0}}}; anything else gets no answer. A new script starts every rule's count afresh.

A test acts at a moment of its choosing through FOLDER/outbox/: each file there (written elsewhere and renamed in)
holds {"actions": [...]}, run on the newest open connection in the order of the file names, then removed.
"""

import asyncio
import hashlib
import json
import os
import ssl
import sys

import websockets
import websockets.legacy.server
from websockets.frames import Opcode

AUTHORIZED = {"command": "authorization", "result": {"status": "success", "data": {"code": 0}}}


class State:
    def __init__(self, folder):
        self.folder = folder
        self.connections = 0
        self.newest = None
        self.digest = None
        self.uses = {}

    def record(self, conn, entry):
        entry = dict(entry, conn=conn)
        with open(os.path.join(self.folder, "events.jsonl"), "a") as log:
            log.write(json.dumps(entry) + "\n")

    def pick(self, on):
        try:
            with open(os.path.join(self.folder, "script.json"), "rb") as f:
                text = f.read()
        except OSError:
            text = b"[]"
        digest = hashlib.sha1(text).hexdigest()
        if digest != self.digest:
            self.digest = digest
            self.uses = {}
        try:
            rules = json.loads(text.decode("utf-8"))
        except ValueError:
            rules = []
        for index, rule in enumerate(rules):
            if rule.get("on") not in (on, "*" if on not in ("handshake", "open") else None):
                continue
            used = self.uses.get(index, 0)
            if "times" in rule and used >= int(rule["times"]):
                continue
            self.uses[index] = used + 1
            return rule
        return None


STATE = None


class Protocol(websockets.legacy.server.WebSocketServerProtocol):
    """Records the pings the client sends, which the library answers by itself."""

    conn = 0

    async def read_frame(self, max_size):
        frame = await super().read_frame(max_size)
        if frame.opcode == Opcode.PING:
            STATE.record(self.conn, {"kind": "ping", "size": len(frame.data)})
        return frame

    async def process_request(self, path, headers):
        STATE.connections += 1
        self.conn = STATE.connections
        rule = STATE.pick("handshake")
        refused = int(rule.get("refuse", 0)) if rule else 0
        STATE.record(self.conn, {"kind": "handshake", "path": path, "user_agent": headers.get("User-Agent", ""),
                                 "origin": headers.get("Origin", ""), "refused": refused})
        if refused:
            return refused, [], b"refused\n"
        return None


async def run_actions(ws, actions):
    for action in actions or []:
        if "send" in action:
            value = action["send"]
            await ws.send(value if isinstance(value, str) else json.dumps(value, separators=(",", ":")))
        elif "send_binary" in action:
            await ws.send(b"\x01" * int(action["send_binary"]))
        elif "send_size" in action:
            await ws.send("x" * int(action["send_size"]))
        elif "delay" in action:
            await asyncio.sleep(float(action["delay"]))
        elif "close" in action:
            await ws.close(int(action["close"]), action.get("reason", ""))
        elif action.get("drop"):
            ws.transport.abort()


async def handler(ws):
    conn = ws.conn
    STATE.newest = ws
    STATE.record(conn, {"kind": "open"})
    try:
        rule = STATE.pick("open")
        if rule:
            await run_actions(ws, rule.get("actions"))
        async for message in ws:
            if isinstance(message, bytes):
                STATE.record(conn, {"kind": "binary", "size": len(message)})
                continue
            STATE.record(conn, {"kind": "text", "text": message})
            try:
                parsed = json.loads(message)
                command = parsed.get("command") if isinstance(parsed, dict) else None
            except ValueError:
                command = None
            rule = STATE.pick(command if isinstance(command, str) else "*")
            if rule:
                await run_actions(ws, rule.get("actions"))
            elif command == "authorization":
                await ws.send(json.dumps(AUTHORIZED, separators=(",", ":")))
    except websockets.ConnectionClosed:
        pass
    finally:
        try:
            await ws.wait_closed()
        except Exception:
            pass
        STATE.record(conn, {"kind": "closed", "code": ws.close_code, "reason": ws.close_reason})
        if STATE.newest is ws:
            STATE.newest = None


async def watch_outbox():
    outbox = os.path.join(STATE.folder, "outbox")
    os.makedirs(outbox, exist_ok=True)
    while True:
        await asyncio.sleep(0.01)
        for name in sorted(os.listdir(outbox)):
            if name.startswith("."):
                continue
            path = os.path.join(outbox, name)
            try:
                with open(path) as f:
                    order = json.load(f)
            except (OSError, ValueError):
                continue
            os.remove(path)
            ws = STATE.newest
            if ws is None or ws.closed:
                continue
            try:
                await run_actions(ws, order.get("actions"))
            except websockets.ConnectionClosed:
                pass


def mark_ready(folder):
    """Tells the test that this process, and no other, listens on the port: written only after the bind."""
    with open(os.path.join(folder, "ready.tmp"), "w") as f:
        f.write(str(os.getpid()))
    os.replace(os.path.join(folder, "ready.tmp"), os.path.join(folder, "ready"))


async def main():
    global STATE
    port = int(sys.argv[1])
    STATE = State(sys.argv[2])
    context = None
    if len(sys.argv) >= 6 and sys.argv[3] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
    async with websockets.serve(handler, "127.0.0.1", port, create_protocol=Protocol, ssl=context, max_size=None,
                                ping_interval=None):
        mark_ready(sys.argv[2])
        await watch_outbox()


if __name__ == "__main__":
    asyncio.run(main())
