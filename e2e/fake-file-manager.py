#!/usr/bin/python3
"""A stand-in for the desktop's file manager on the session bus.

It owns org.freedesktop.FileManager1 and prints one JSON line per method call
({"method": ..., "uris": [...]}) on standard output; "ready" comes first, once
the name is owned. It runs until standard input closes.
"""

import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startupId" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" name="uris" direction="in"/><arg type="s" name="startupId" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" name="uris" direction="in"/><arg type="s" name="startupId" direction="in"/></method>
  </interface>
</node>
"""


def say(line):
    print(line, flush=True)


def on_call(_connection, _sender, _path, _interface, method, parameters, invocation):
    uris, _startup = parameters.unpack()
    say(json.dumps({"method": method, "uris": uris}))
    invocation.return_value(None)


def on_bus(connection, _name):
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object("/org/freedesktop/FileManager1", info, on_call, None, None)


def main():
    loop = GLib.MainLoop()
    Gio.bus_own_name(
        Gio.BusType.SESSION,
        "org.freedesktop.FileManager1",
        Gio.BusNameOwnerFlags.NONE,
        on_bus,
        lambda *_: say("ready"),
        lambda *_: (say("lost"), loop.quit()),
    )
    # The test ends the service by closing our input, so it never outlives the test.
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
