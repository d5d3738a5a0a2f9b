#!/usr/bin/python3
"""A recording desktop notification server for tests.

Owns "org.freedesktop.Notifications" on the bus named by
DBUS_SESSION_BUS_ADDRESS and appends one JSON line per Notify call to the file
given as first argument. With --hold-seconds N it waits N seconds before each
reply. With --launcher-log PATH it also appends one line per
com.canonical.Unity.LauncherEntry "Update" signal seen on the bus, as a dock
receives it. Each line names the sender's process. With --file-manager-log
PATH it also owns "org.freedesktop.FileManager1" and appends one line per
ShowItems call. The test makes it emit ActionInvoked through its method
com.vidrana.Test.Notifications.InvokeAction(u id, s key). Prints "ready" on standard
output once the name is owned.
"""
import argparse
import json
import sys
import threading

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
TEST_INTERFACE = "com.vidrana.Test.Notifications"


class Recorder(dbus.service.Object):
    def __init__(self, bus, log_path, hold_seconds):
        super().__init__(bus, PATH)
        self.bus = bus
        self.log_path = log_path
        self.hold_seconds = hold_seconds
        self.next_id = 1
        self.lock = threading.Lock()
        self.pids = {}

    def pid_of(self, sender):
        """The process behind a unique name, asked while it is on the bus
        and remembered, so that its last message still names it after it left."""
        if sender not in self.pids:
            try:
                self.pids[sender] = int(self.bus.call_blocking(
                    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", "s", (sender,)))
            except dbus.DBusException:
                return None
        return self.pids[sender]

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         sender_keyword="sender", async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints,
               expire_timeout, sender=None, reply=None, error=None):
        record = {
            "app_name": str(app_name), "replaces_id": int(replaces_id),
            "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
            "actions": [str(a) for a in actions], "hints": {str(k): str(v) for k, v in hints.items()},
            "expire_timeout": int(expire_timeout), "sender": str(sender),
            "pid": self.pid_of(str(sender)),
        }
        notification_id = self.next_id
        self.next_id += 1
        record["id"] = notification_id
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(record, ensure_ascii=False) + "\n")
        if self.hold_seconds > 0:
            GLib.timeout_add(int(self.hold_seconds * 1000), lambda: reply(notification_id) and False)
        else:
            reply(notification_id)

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, key):
        pass

    @dbus.service.method(TEST_INTERFACE, in_signature="us", out_signature="")
    def InvokeAction(self, notification_id, key):
        """For the test: the user chose an action of a notification."""
        self.ActionInvoked(notification_id, key)

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("recorder", "tests", "1.0", "1.2")


class FileManager(dbus.service.Object):
    """A file manager that records each ShowItems call, one JSON line each."""

    def __init__(self, bus, log_path):
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.log_path = log_path

    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass",
                         out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"uris": [str(u) for u in uris],
                                  "startup_id": str(startup_id)}) + "\n")


def plain(value):
    """A D-Bus value as JSON, with its D-Bus type: ["Int64", 3], ["Boolean", true]."""
    if isinstance(value, dbus.Boolean):
        return [type(value).__name__, bool(value)]
    if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32,
                          dbus.UInt64, dbus.Byte)):
        return [type(value).__name__, int(value)]
    if isinstance(value, dbus.Double):
        return [type(value).__name__, float(value)]
    return [type(value).__name__, str(value)]


def record_launcher_updates(bus, recorder, log_path):
    def update(*args, message=None):
        sender = str(message.get_sender())
        record = {"sender": sender, "pid": recorder.pid_of(sender),
                  "path": str(message.get_path()), "signature": str(message.get_signature())}
        if record["signature"] == "sa{sv}":
            app_uri, properties = args
            record["app_uri"] = str(app_uri)
            record["properties"] = {str(k): plain(v) for k, v in properties.items()}
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(record) + "\n")
    bus.add_signal_receiver(update, signal_name="Update",
                            dbus_interface="com.canonical.Unity.LauncherEntry",
                            message_keyword="message")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--hold-seconds", type=float, default=0)
    parser.add_argument("--launcher-log")
    parser.add_argument("--file-manager-log")
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    recorder = Recorder(bus, args.log, args.hold_seconds)
    if args.launcher_log:
        record_launcher_updates(bus, recorder, args.launcher_log)
    if args.file_manager_log:
        bus.request_name("org.freedesktop.FileManager1", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
        file_manager = FileManager(bus, args.file_manager_log)  # noqa: F841 (kept alive)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
