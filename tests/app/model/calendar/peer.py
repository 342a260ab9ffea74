#!/usr/bin/python3
"""The other calendar program of the calendar tests: reads and changes the events of the running
Evolution Data Server through its own GObject binding, as any calendar program on the desktop would.

  peer.py calendars                     enabled calendars: [{"uid", "name"}]
  peer.py events [SOURCE]               the calendar's events (default "system-calendar")
  peer.py add [SOURCE] < VCALENDAR      adds its time zones and events; prints their UIDs
  peer.py move UID START MINUTES [SOURCE]   START in seconds since the epoch, written in $TZ
  peer.py remove UID [SOURCE]
  peer.py default SOURCE                makes SOURCE the default calendar
"""
import json
import os
import sys

import gi

gi.require_version("ECal", "2.0")
gi.require_version("EDataServer", "1.2")
gi.require_version("ICalGLib", "3.0")
from gi.repository import ECal, EDataServer, ICalGLib  # noqa: E402

registry = EDataServer.SourceRegistry.new_sync(None)


def client(uid):
    source = registry.ref_source(uid)
    if source is None:
        raise SystemExit("no calendar " + uid)
    return ECal.Client.connect_sync(source, ECal.ClientSourceType.EVENTS, 10, None)


def local_zone():
    zone = ICalGLib.Timezone.get_builtin_timezone(os.environ.get("TZ", "UTC"))
    return zone or ICalGLib.Timezone.get_utc_timezone()


def instants(calendar, component):
    found = []

    def take(_icomp, start, end, *_rest):
        def seconds(time):
            zone = ICalGLib.Timezone.get_utc_timezone() if time.is_utc() else (time.get_timezone() or local_zone())
            return time.as_timet_with_zone(zone)
        found.append((seconds(start), seconds(end)))
        return False

    calendar.generate_instances_for_object_sync(component, 0, 2**31 - 1, None, take, None)
    return found[0] if found else (None, None)


def text_of(component, kind):
    prop = component.get_first_property(kind)
    return prop.get_value_as_string() if prop else None


def events(uid="system-calendar"):
    calendar = client(uid)
    ok, components = calendar.get_object_list_sync("#t", None)
    result = []
    for component in components:
        start, end = instants(calendar, component)
        names = []
        prop = component.get_first_property(ICalGLib.PropertyKind.ANY_PROPERTY)
        while prop:
            names.append(prop.get_property_name())
            prop = component.get_next_property(ICalGLib.PropertyKind.ANY_PROPERTY)
        dtstart = component.get_first_property(ICalGLib.PropertyKind.DTSTART_PROPERTY)
        result.append({
            "uid": component.get_uid(),
            "summary": component.get_summary(),
            "start": start,
            "end": end,
            "dtstart": dtstart.as_ical_string().replace("\r\n ", "").strip() if dtstart else None,
            "url": text_of(component, ICalGLib.PropertyKind.URL_PROPERTY),
            "location": component.get_location(),
            "description": text_of(component, ICalGLib.PropertyKind.DESCRIPTION_PROPERTY),
            "alarms": component.count_components(ICalGLib.ComponentKind.VALARM_COMPONENT),
            "properties": sorted(set(names)),
        })
    result.sort(key=lambda event: (event["start"] or 0, event["uid"]))
    return result


def add(uid="system-calendar"):
    calendar = client(uid)
    whole = ICalGLib.Component.new_from_string(sys.stdin.read())
    zone = whole.get_first_component(ICalGLib.ComponentKind.VTIMEZONE_COMPONENT)
    while zone:
        timezone = ICalGLib.Timezone.new()
        timezone.set_component(zone.clone())
        calendar.add_timezone_sync(timezone, None)
        zone = whole.get_next_component(ICalGLib.ComponentKind.VTIMEZONE_COMPONENT)
    uids = []
    event = whole.get_first_component(ICalGLib.ComponentKind.VEVENT_COMPONENT)
    while event:
        ok, created = calendar.create_object_sync(event.clone(), ECal.OperationFlags.NONE, None)
        uids.append(created)
        event = whole.get_next_component(ICalGLib.ComponentKind.VEVENT_COMPONENT)
    return uids


def move(event_uid, start, minutes, uid="system-calendar"):
    calendar = client(uid)
    ok, component = calendar.get_object_sync(event_uid, None, None)
    zone = local_zone()
    if zone is not ICalGLib.Timezone.get_utc_timezone():
        calendar.add_timezone_sync(zone, None)
    begin = ICalGLib.Time.new_from_timet_with_zone(int(start), False, zone)
    finish = ICalGLib.Time.new_from_timet_with_zone(int(start) + int(minutes) * 60, False, zone)
    begin.set_timezone(zone)
    finish.set_timezone(zone)
    component.set_dtstart(begin)
    component.set_dtend(finish)
    calendar.modify_object_sync(component, ECal.ObjModType.THIS, ECal.OperationFlags.NONE, None)
    return True


def remove(event_uid, uid="system-calendar"):
    client(uid).remove_object_sync(event_uid, None, ECal.ObjModType.THIS, ECal.OperationFlags.NONE, None)
    return True


def default(uid):
    registry.set_default_calendar(registry.ref_source(uid))
    return True


def calendars():
    return [{"uid": s.get_uid(), "name": s.get_display_name()}
            for s in registry.list_enabled(EDataServer.SOURCE_EXTENSION_CALENDAR)]


commands = {"calendars": calendars, "events": events, "add": add, "move": move, "remove": remove, "default": default}
print(json.dumps(commands[sys.argv[1]](*sys.argv[2:])))
