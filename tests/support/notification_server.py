#!/usr/bin/env python3
"""A desktop notification server (org.freedesktop.Notifications) for tests, on the bus DBUS_SESSION_BUS_ADDRESS
names. Usage: notification_server.py <folder>.

It reads bodies as markup ("body-markup" among its capabilities, as desktops do) and replaces a notification that
is still open when a Notify names its id in replaces_id, answering with that id. It records every call as one JSON
line in <folder>/calls.jsonl ("image-data" with its bytes in base64; "replaces_id" as sent), writes
<folder>/ready once it owns the name, and takes commands on org.vezmora.test.NotificationControl at /control:
  SetMode(s)                  "normal", "fail" (every Notify answers an error), "silent" (Notify never answers) or
                              "click-first" (Notify sends ActionInvoked(id, "default") and NotificationClosed(id, 2)
                              for its id before it answers, as a server may: nothing orders signals and answers)
  EmitActionInvoked(u, s)     the ActionInvoked signal for any id, known or not
  EmitClosed(u, u)            the NotificationClosed signal
  SetCapabilities(as)         what GetCapabilities answers from then on (by default "actions", "body", "body-markup")
"""

import base64
import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
CONTROL = "org.vezmora.test.NotificationControl"


class Recorder:
    def __init__(self, folder):
        self.path = os.path.join(folder, "calls.jsonl")

    def write(self, record):
        with open(self.path, "a", encoding="utf-8") as out:
            out.write(json.dumps(record) + "\n")
            out.flush()


def plain(value):
    """A D-Bus value as JSON can hold it."""
    if isinstance(value, (dbus.ByteArray, bytes)):
        return {"base64": base64.b64encode(bytes(value)).decode("ascii")}
    if isinstance(value, dbus.Array) and value.signature == "y":
        return {"base64": base64.b64encode(bytes(bytearray(int(b) for b in value))).decode("ascii")}
    if isinstance(value, (dbus.Struct, dbus.Array, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Int16, dbus.UInt16, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    return str(value)


class Server(dbus.service.Object):
    def __init__(self, bus, recorder):
        super().__init__(bus, PATH)
        self.recorder = recorder
        self.mode = "normal"
        self.next_id = 1
        self.capabilities = ["actions", "body", "body-markup"]
        self.open = set()  # the ids on the screen: shown and neither closed nor replaced away
        self.silenced = []  # answers never given, kept so they are not collected

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u", byte_arrays=True,
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout, reply, error):
        if int(replaces_id) in self.open:
            notification_id = int(replaces_id)
        else:
            notification_id = self.next_id
            self.next_id += 1
        if self.mode in ("normal", "silent"):
            self.open.add(notification_id)
        else:
            self.open.discard(notification_id)
        self.recorder.write({
            "call": "Notify", "id": notification_id, "replaces_id": int(replaces_id), "mode": self.mode,
            "app_name": str(app_name),
            "summary": str(summary), "body": str(body), "actions": [str(a) for a in actions],
            "hints": plain(hints), "timeout": int(timeout),
        })
        if self.mode == "fail":
            error(dbus.exceptions.DBusException("the server is broken", name="org.freedesktop.DBus.Error.Failed"))
        elif self.mode == "silent":
            self.silenced.append((reply, error))
        elif self.mode == "click-first":
            self.ActionInvoked(dbus.UInt32(notification_id), "default")
            self.NotificationClosed(dbus.UInt32(notification_id), dbus.UInt32(2))
            reply(dbus.UInt32(notification_id))
        else:
            reply(dbus.UInt32(notification_id))

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.recorder.write({"call": "CloseNotification", "id": int(notification_id)})
        self.open.discard(int(notification_id))
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return self.capabilities

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("vezmora-test", "vezmora", "1.0", "1.2")

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, server):
        super().__init__(bus, "/control")
        self.server = server

    @dbus.service.method(CONTROL, in_signature="s", out_signature="")
    def SetMode(self, mode):
        self.server.mode = str(mode)

    @dbus.service.method(CONTROL, in_signature="as", out_signature="")
    def SetCapabilities(self, capabilities):
        self.server.capabilities = [str(c) for c in capabilities]

    @dbus.service.method(CONTROL, in_signature="us", out_signature="")
    def EmitActionInvoked(self, notification_id, action):
        self.server.ActionInvoked(dbus.UInt32(notification_id), action)

    @dbus.service.method(CONTROL, in_signature="uu", out_signature="")
    def EmitClosed(self, notification_id, reason):
        self.server.open.discard(int(notification_id))
        self.server.NotificationClosed(dbus.UInt32(notification_id), dbus.UInt32(reason))


def main():
    folder = sys.argv[1]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, Recorder(folder))
    Control(bus, server)
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    with open(os.path.join(folder, "ready"), "w") as ready:
        ready.write(str(os.getpid()))
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()
    del name


if __name__ == "__main__":
    main()
