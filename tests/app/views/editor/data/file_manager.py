#!/usr/bin/python3
# A stand-in file manager on the session bus: owns org.freedesktop.FileManager1, writes the
# items of each ShowItems call to the record file (one per line) and quits after the first
# call, or after a minute without one. Prints "ready" once the name is owned.
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startupId" direction="in"/>
    </method>
  </interface>
</node>
"""

record = sys.argv[1]
loop = GLib.MainLoop()


def called(connection, sender, path, interface, method, parameters, invocation):
    uris, _ = parameters.unpack()
    with open(record, "w", encoding="utf-8") as out:
        out.write("\n".join(uris) + "\n")
    invocation.return_value(None)
    GLib.idle_add(loop.quit)


def owned(connection, name):
    print("ready", flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
bus.register_object("/org/freedesktop/FileManager1", node.interfaces[0], called, None, None)
Gio.bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", Gio.BusNameOwnerFlags.NONE, owned, None)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
