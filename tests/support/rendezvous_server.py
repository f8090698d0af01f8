#!/usr/bin/env python3
"""A stand-in for the maker's rendezvous WebSocket service on 127.0.0.1: it joins two devices on a channel and
relays their messages, as the peer-to-peer channels of the tests expect it to.

Usage: rendezvous_server.py PORT FOLDER [--tls CERTIFICATE KEY]

PORT 0 lets the system pick a free one. The port listened on is printed ("listening on 127.0.0.1:PORT") and written
to FOLDER/ready once bound. With --tls the server speaks wss:// with that certificate (PEM files), else ws://.

The service, as the clients see it (its answers are text frames of compact JSON, what the clients send is read
from text or binary frames):
  {"command_type": "connection", "device_id": D, "channel": C}   joins device D to channel C; once a second device
        joins, both get {"command_type": "connection"}. A third device gets a "disconnect" with the status
        "limit_exceeded_connections"; a second join on one socket, or a join without a device or channel, gets
        "invalid_command".
  {"command_type": "message", "message": T}    relays {"command_type": "message", "message": T} to the other device
        of the channel; before the channel is complete the sender gets "no_second_device".
  {"command_type": "close_connection"}         the other device gets a "disconnect" with "user_closed".
  A member whose socket ends without "close_connection" (a device that died): while the file FOLDER/tell_departures
        exists, the other device gets a "disconnect" with "network_problems".
  anything else                                 "invalid_command".
A "disconnect" is {"command_type": "disconnect", "result": {"status": WORD}}; the server then waits for the client
to close (it never closes first unless told to).

Everything that happens is recorded, in order, as one JSON line of FOLDER/events.jsonl, each with "conn" (the
connection's number, from 1) and "device" (its device id once it joined, else ""):
    {"kind": "handshake", "path": ..., "user_agent": ..., "origin": ...}
    {"kind": "binary", "json": the object or null, "size": N, "raw": text}   a binary frame the client sent
    {"kind": "text", "json": the object or null, "size": N, "raw": text}     a text frame the client sent
        ("raw", the frame as it came, only for frames of up to 4 KiB)
    {"kind": "closed", "code": N}                              the connection ended (1006: no closing handshake)

A test acts at a moment of its choosing through FOLDER/outbox/: each file there (written elsewhere and renamed in)
holds {"device": D (optional: the newest connection without it), "actions": [...]}, run in the order of the file
names, then removed. Actions, run in order:
    {"send": text or any JSON value}   a text frame: a text as it is, anything else as compact JSON
    {"send_binary": N}                 a binary frame of N bytes
    {"send_size": N}                   a text frame of N bytes of "x"
    {"disconnect": WORD or null}       a "disconnect" with that status word (null: without "result")
    {"close": code}                    the closing handshake
    {"drop": true}                     the TCP connection is cut without a closing handshake
"""

import asyncio
import json
import os
import ssl
import sys

import websockets
import websockets.legacy.server


class State:
    def __init__(self, folder):
        self.folder = folder
        self.connections = 0
        self.newest = None
        self.channels = {}  # channel -> list of sockets
        self.devices = {}  # device id -> newest socket

    def record(self, ws, entry):
        entry = dict(entry, conn=ws.conn, device=ws.device or "")
        with open(os.path.join(self.folder, "events.jsonl"), "a") as log:
            log.write(json.dumps(entry) + "\n")


STATE = None


class Protocol(websockets.legacy.server.WebSocketServerProtocol):
    conn = 0
    device = None
    channel = None

    async def process_request(self, path, headers):
        STATE.connections += 1
        self.conn = STATE.connections
        STATE.record(self, {"kind": "handshake", "path": path, "user_agent": headers.get("User-Agent", ""),
                            "origin": headers.get("Origin", "")})
        return None


def compact(value):
    return json.dumps(value, separators=(",", ":"))


async def disconnect(ws, word):
    message = {"command_type": "disconnect"}
    if word is not None:
        message["result"] = {"status": word}
    await ws.send(compact(message))


def other_of(ws):
    for peer in STATE.channels.get(ws.channel, []):
        if peer is not ws:
            return peer
    return None


async def run_actions(ws, actions):
    for action in actions or []:
        if "send" in action:
            value = action["send"]
            await ws.send(value if isinstance(value, str) else compact(value))
        elif "send_binary" in action:
            await ws.send(b"\x01" * int(action["send_binary"]))
        elif "send_size" in action:
            await ws.send("x" * int(action["send_size"]))
        elif "disconnect" in action:
            await disconnect(ws, action["disconnect"])
        elif "close" in action:
            await ws.close(int(action["close"]), action.get("reason", ""))
        elif action.get("drop"):
            ws.transport.abort()


async def handle(ws, command):
    kind = command.get("command_type") if isinstance(command, dict) else None
    kind = kind.lower() if isinstance(kind, str) else None
    if kind == "connection":
        device, channel = command.get("device_id"), command.get("channel")
        if ws.channel is not None or not isinstance(device, str) or not device or not isinstance(channel, str) \
                or not channel:
            await disconnect(ws, "invalid_command")
            return
        members = STATE.channels.setdefault(channel, [])
        if len(members) >= 2:
            await disconnect(ws, "limit_exceeded_connections")
            return
        ws.device, ws.channel = device, channel
        STATE.devices[device] = ws
        members.append(ws)
        if len(members) == 2:
            for member in members:
                await member.send(compact({"command_type": "connection"}))
    elif kind == "message":
        peer = other_of(ws) if len(STATE.channels.get(ws.channel, [])) == 2 else None
        if peer is None:
            await disconnect(ws, "no_second_device")
            return
        try:
            await peer.send(compact({"command_type": "message", "message": command.get("message")}))
        except websockets.ConnectionClosed:
            pass
    elif kind == "close_connection":
        peer = other_of(ws)
        leave(ws)
        if peer is not None:
            try:
                await disconnect(peer, "user_closed")
            except websockets.ConnectionClosed:
                pass
    else:
        await disconnect(ws, "invalid_command")


def leave(ws):
    members = STATE.channels.get(ws.channel)
    if members and ws in members:
        members.remove(ws)


async def handler(ws):
    STATE.newest = ws
    try:
        async for message in ws:
            try:
                command = json.loads(message)
            except ValueError:
                command = None
            entry = {"kind": "binary" if isinstance(message, bytes) else "text",
                     "json": command if isinstance(command, dict) else None, "size": len(message)}
            if len(message) <= 4096:
                entry["raw"] = message.decode("utf-8", "replace") if isinstance(message, bytes) else message
            STATE.record(ws, entry)
            await handle(ws, command)
    except websockets.ConnectionClosed:
        pass
    finally:
        try:
            await ws.wait_closed()
        except Exception:
            pass
        # Still a member: it left without saying so.
        peer = None
        if ws in STATE.channels.get(ws.channel, []) and os.path.exists(os.path.join(STATE.folder, "tell_departures")):
            peer = other_of(ws)
        leave(ws)
        STATE.record(ws, {"kind": "closed", "code": ws.close_code})
        if peer is not None:
            try:
                await disconnect(peer, "network_problems")
            except websockets.ConnectionClosed:
                pass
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
            ws = STATE.devices.get(order["device"]) if "device" in order else STATE.newest
            if ws is None or ws.closed:
                continue
            try:
                await run_actions(ws, order.get("actions"))
            except websockets.ConnectionClosed:
                pass


def mark_ready(folder, port):
    """Tells the test that this process, and no other, listens on the port: written only after the bind."""
    with open(os.path.join(folder, "ready.tmp"), "w") as f:
        f.write(str(port))
    os.replace(os.path.join(folder, "ready.tmp"), os.path.join(folder, "ready"))


async def main():
    global STATE
    STATE = State(sys.argv[2])
    context = None
    if len(sys.argv) >= 6 and sys.argv[3] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
    # No limit of its own on what it reads, no pings: the client's own limits and timing are under test.
    async with websockets.serve(handler, "127.0.0.1", int(sys.argv[1]), create_protocol=Protocol, ssl=context,
                                max_size=None, ping_interval=None) as server:
        port = server.sockets[0].getsockname()[1]
        print("listening on 127.0.0.1:%d" % port, flush=True)
        mark_ready(sys.argv[2], port)
        await watch_outbox()


if __name__ == "__main__":
    asyncio.run(main())
