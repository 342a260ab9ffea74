#!/usr/bin/python3
# A stand-in desktop portal on the session bus: owns org.freedesktop.portal.Desktop and answers
# FileChooser's OpenFile and SaveFile as the portal does, through a Response signal on the
# request object named by the call's handle_token. Each call is written to the record file as
# one JSON line (method, parent window, title, options); the answer is the code and the uris
# given on the command line. Prints "ready" once the name is owned; quits after a minute.
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>
"""

record, code, uris = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
loop = GLib.MainLoop()


def plain(value):
    if isinstance(value, (bytes, bytearray)):
        return value.rstrip(b"\0").decode("utf-8")
    if isinstance(value, list) and value and isinstance(value[0], int) and all(0 <= v < 256 for v in value):
        return bytes(value).rstrip(b"\0").decode("utf-8")
    return value


def called(connection, sender, path, interface, method, parameters, invocation):
    parent, title, options = parameters.unpack()
    with open(record, "a", encoding="utf-8") as out:
        out.write(json.dumps({"method": method, "parent": parent, "title": title,
                              "options": {key: plain(value) for key, value in options.items()}}) + "\n")
    token = options.get("handle_token", "t")
    handle = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
    invocation.return_value(GLib.Variant("(o)", (handle,)))
    results = {"uris": GLib.Variant("as", uris)} if code == 0 else {}
    GLib.timeout_add(50, lambda: connection.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                                                        GLib.Variant("(ua{sv})", (code, results))) and False)


def owned(connection, name):
    print("ready", flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
bus.register_object("/org/freedesktop/portal/desktop", node.interfaces[0], called, None, None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, owned, None)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
