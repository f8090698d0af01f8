#!/usr/bin/env python3
"""A fake ONVIF camera for the scanner's tests: a WS-Discovery responder joined to 239.255.255.250:3702 on lo that
answers each Probe with a ProbeMatch naming its SOAP server, and that SOAP server (GetCapabilities, GetProfiles,
GetStreamUri). Hostile modes make the answers steer elsewhere, declare DTDs, grow without end or never finish.

Every Probe and SOAP request is written to the capture folder and logged as one JSON line in the event log; the
SOAP port is written to the ready file once both servers listen."""

import argparse
import http.server
import json
import os
import re
import socket
import struct
import sys
import threading
import time

GROUP = "239.255.255.250"
PORT = 3702

parser = argparse.ArgumentParser()
parser.add_argument("--log", required=True)
parser.add_argument("--ready", required=True)
parser.add_argument("--capture", required=True)
parser.add_argument("--no-discovery", action="store_true")
parser.add_argument("--soap-bind", default="127.0.0.1")
parser.add_argument("--probe-reply", default="normal", choices=["normal", "doctype", "none"])
parser.add_argument("--xaddrs", default="http://{host}:{port}/onvif/device_service",
                    help="the XAddrs text; {host} and {port} are the SOAP server's")
parser.add_argument("--media-xaddr", default="http://{host}:{port}/onvif/media_service")
parser.add_argument("--tokens", default="profile_1,profile_2,profile_3",
                    help="profile tokens, comma-separated; '-' is a profile without a token attribute")
parser.add_argument("--soap-mode", default="normal",
                    choices=["normal", "fail", "doctype", "huge", "huge-length", "endless"])
parser.add_argument("--hostile-count", type=int, default=1000000,
                    help="how many SOAP requests get the hostile mode before the answers turn normal")
args = parser.parse_args()

log_lock = threading.Lock()
counter = {"soap": 0, "probe": 0}


def log(event, **fields):
    fields["event"] = event
    fields["time"] = time.monotonic()
    with log_lock:
        with open(args.log, "a") as out:
            out.write(json.dumps(fields) + "\n")


def capture(kind, data):
    with log_lock:
        counter[kind] += 1
        path = os.path.join(args.capture, "%s-%03d.xml" % (kind, counter[kind]))
    with open(path, "wb") as out:
        out.write(data)
    return path


SOAP_HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope"'
             ' xmlns:tds="http://www.onvif.org/ver10/device/wsdl" xmlns:trt="http://www.onvif.org/ver10/media/wsdl"'
             ' xmlns:tt="http://www.onvif.org/ver10/schema">\n<SOAP-ENV:Header/>\n<SOAP-ENV:Body>\n')
SOAP_TAIL = "</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n"

LAUGHS = ('<?xml version="1.0"?>\n<!DOCTYPE lolz [\n<!ENTITY lol "lol">\n'
          + "".join('<!ENTITY lol%d "%s">\n' % (i, ("&lol%s;" % ("" if i == 1 else i - 1)) * 10)
                    for i in range(1, 10))
          + ']>\n')


def tokens():
    return [t for t in args.tokens.split(",") if t != ""]


def answer(operation, token, host, port):
    if operation == "GetCapabilities":
        media = args.media_xaddr.format(host=host, port=port)
        return (SOAP_HEAD + "<tds:GetCapabilitiesResponse><tds:Capabilities>"
                "<tt:Device><tt:XAddr>http://%s:%d/onvif/device_service</tt:XAddr></tt:Device>"
                "<tt:Media><tt:XAddr>%s</tt:XAddr></tt:Media>"
                "</tds:Capabilities></tds:GetCapabilitiesResponse>\n" % (host, port, media) + SOAP_TAIL)
    if operation == "GetProfiles":
        profiles = ""
        for i, t in enumerate(tokens()):
            attribute = "" if t == "-" else ' token="%s"' % t
            profiles += ('<trt:Profiles fixed="true"%s><tt:Name>Profile %d</tt:Name></trt:Profiles>\n'
                         % (attribute, i + 1))
        return SOAP_HEAD + "<trt:GetProfilesResponse>\n" + profiles + "</trt:GetProfilesResponse>\n" + SOAP_TAIL
    if operation == "GetStreamUri":
        with log_lock:
            counter.setdefault("uri", 0)
            counter["uri"] += 1
            n = counter["uri"]
        name = token if token else "untokened"
        return (SOAP_HEAD + "<trt:GetStreamUriResponse><trt:MediaUri>"
                "<tt:Uri>rtsp://%s:554/stream/%s?ask=%d</tt:Uri><tt:Timeout>PT0S</tt:Timeout>"
                "</trt:MediaUri></trt:GetStreamUriResponse>\n" % (host, name, n) + SOAP_TAIL)
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *unused):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        text = body.decode("utf-8", "replace")
        operation = next((o for o in ("GetCapabilities", "GetProfiles", "GetStreamUri") if "<" + o in text), "?")
        token = None
        found = re.search(r"<ProfileToken>(.*?)</ProfileToken>|<ProfileToken\s*/>", text, re.S)
        if found:
            token = found.group(1) or ""
        with log_lock:
            counter.setdefault("request", 0)
            counter["request"] += 1
            number = counter["request"]
        path = capture("soap", body)
        local = self.connection.getsockname()
        log("soap", op=operation, token=token, path=self.path, file=path, local=local[0],
            contentType=self.headers.get("Content-Type"), userAgent=self.headers.get("User-Agent"),
            authorization=self.headers.get("Authorization"), number=number)
        host, port = local[0], local[1]
        mode = args.soap_mode if number <= args.hostile_count else "normal"
        if mode == "fail":
            self.send_error(500, "Internal Server Error")
            return
        if mode == "doctype":
            reply = (LAUGHS + SOAP_HEAD.split("\n", 1)[1] + "<tds:GetCapabilitiesResponse><tds:Capabilities>"
                     "<tt:Media><tt:XAddr>http://%s:%d/&lol9;</tt:XAddr></tt:Media>"
                     "</tds:Capabilities></tds:GetCapabilitiesResponse>\n" % (host, port) + SOAP_TAIL)
            self.send_reply(reply.encode())
            return
        if mode in ("huge", "huge-length", "endless"):
            self.send_endless(mode)
            return
        reply = answer(operation, token, host, port)
        if reply is None:
            self.send_error(400, "Unknown operation")
            return
        self.send_reply(reply.encode())

    def send_reply(self, data):
        self.send_response(200)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_endless(self, mode):
        self.send_response(200)
        self.send_header("Content-Type", "application/soap+xml; charset=utf-8")
        total = 100 * 1000 * 1000
        if mode == "huge-length":
            self.send_header("Content-Length", str(total))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        started = time.monotonic()
        sent = 0
        try:
            self.wfile.write(SOAP_HEAD.encode())
            if mode == "endless":
                # A well-formed start that never ends: a blank every 100 ms.
                while time.monotonic() - started < 60:
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    sent += 1
                    time.sleep(0.1)
            else:
                chunk = b"<tt:Pad>" + b"x" * 65000 + b"</tt:Pad>\n"
                while sent < total:
                    self.wfile.write(chunk)
                    sent += len(chunk)
            log("stream-ended", mode=mode, sent=sent, seconds=time.monotonic() - started)
        except (BrokenPipeError, ConnectionResetError):
            log("stream-cut", mode=mode, sent=sent, seconds=time.monotonic() - started)


server = http.server.ThreadingHTTPServer((args.soap_bind, 0), Handler)
server.daemon_threads = True
soap_port = server.server_address[1]


def probe_match(message_id, host):
    xaddrs = args.xaddrs.format(host=host, port=soap_port)
    head = ""
    if args.probe_reply == "doctype":
        head = '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE e [<!ENTITY link "%s">]>\n' % xaddrs
        xaddrs = "&link;"
    else:
        head = '<?xml version="1.0" encoding="UTF-8"?>\n'
    return (head +
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://www.w3.org/2003/05/soap-envelope"'
            ' xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing"'
            ' xmlns:wsdd="http://schemas.xmlsoap.org/ws/2005/04/discovery">'
            "<SOAP-ENV:Header><wsa:MessageID>uuid:0c3a7b0e-8d45-4d7c-9f0e-5b1d2c3e4f50</wsa:MessageID>"
            "<wsa:RelatesTo>%s</wsa:RelatesTo>"
            "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
            "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action></SOAP-ENV:Header>"
            "<SOAP-ENV:Body><wsdd:ProbeMatches><wsdd:ProbeMatch>"
            "<wsa:EndpointReference><wsa:Address>urn:uuid:1a2b3c4d-0000-4000-8000-00000000cafe</wsa:Address>"
            "</wsa:EndpointReference><wsdd:Types>dn:NetworkVideoTransmitter</wsdd:Types>"
            "<wsdd:XAddrs>%s</wsdd:XAddrs><wsdd:MetadataVersion>1</wsdd:MetadataVersion>"
            "</wsdd:ProbeMatch></wsdd:ProbeMatches></SOAP-ENV:Body></SOAP-ENV:Envelope>" % (message_id, xaddrs))


def discovery():
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((GROUP, PORT))
    listener.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                        struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton("127.0.0.1")))
    # Answers go out from the camera's own unicast address, as a device's do.
    answering = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    answering.bind(("127.0.0.1", 0))
    return listener, answering


sockets = discovery() if not args.no_discovery else None
threading.Thread(target=server.serve_forever, daemon=True).start()
with open(args.ready + ".tmp", "w") as out:
    out.write("%d\n" % soap_port)
os.rename(args.ready + ".tmp", args.ready)

if sockets is None:
    while True:
        time.sleep(3600)

listener, answering = sockets
while True:
    data, sender = listener.recvfrom(65536)
    path = capture("probe", data)
    log("probe", source=sender[0], port=sender[1], file=path, size=len(data))
    if args.probe_reply == "none":
        continue
    found = re.search(rb"MessageID>([^<]*)<", data)
    message_id = found.group(1).decode() if found else ""
    answering.sendto(probe_match(message_id, "127.0.0.1").encode(), sender)
    log("probe-answered", source=sender[0], port=sender[1])
