#!/usr/bin/python3
"""A stand-in for the desktop's GlobalShortcuts portal on a private session bus.

It owns org.freedesktop.portal.Desktop, answers CreateSession and BindShortcuts through
Request.Response signals on the predictable request paths, and records every call. A
control object (/ywf/control, interface org.ywf.test.FakePortal) lets the test read the
record, emit Activated, and close a session from the portal's side.

Options:
  --decline ID        bind every shortcut but ID (repeatable): the user refused it
  --cancel            answer BindShortcuts with response 1 (the user cancelled)
  --bind-delay MS     answer BindShortcuts after MS milliseconds (the user hesitates)
  --session-delay MS  answer CreateSession after MS milliseconds (a slow portal)
  --no-interface      the portal has no GlobalShortcuts interface (an older portal)
  --silent            never answer the version query nor CreateSession (a hung portal)
"""

import argparse
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
CONTROL = "org.ywf.test.FakePortal"


def sender_part(sender):
    return sender[1:].replace(".", "_")


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, bus, path, portal):
        super().__init__(bus, path)
        self.path = path
        self.portal = portal

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.portal.record({"call": "CloseSession", "session": self.path})
        self.portal.sessions.pop(self.path, None)
        self.remove_from_connection()

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, options):
        super().__init__(bus, PATH)
        self.bus = bus
        self.options = options
        self.calls = []
        self.sessions = {}

    def record(self, entry):
        self.calls.append(json.dumps(entry, ensure_ascii=False))

    def respond(self, path, response, results, delay_ms=0):
        request = Request(self.bus, path)

        def emit():
            request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        if delay_ms:
            GLib.timeout_add(delay_ms, emit)
        else:
            GLib.idle_add(emit)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def Get(self, interface, prop, reply, error):
        if self.options.silent:
            return  # never answers
        if interface != SHORTCUTS or self.options.no_interface or prop != "version":
            error(dbus.exceptions.DBusException(
                "No such interface or property", name="org.freedesktop.DBus.Error.InvalidArgs"))
            return
        reply(dbus.UInt32(1, variant_level=1))

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o",
                         sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        if self.options.no_interface:
            raise dbus.exceptions.DBusException(
                "No such method", name="org.freedesktop.DBus.Error.UnknownMethod")
        part = sender_part(sender)
        request = "%s/request/%s/%s" % (PATH, part, options["handle_token"])
        session = "%s/session/%s/%s" % (PATH, part, options["session_handle_token"])
        self.record({"call": "CreateSession", "session": session})
        if self.options.silent:
            return request
        self.sessions[session] = Session(self.bus, session, self)
        self.respond(request, 0, {"session_handle": dbus.String(session)},
                     self.options.session_delay)
        return request

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        request = "%s/request/%s/%s" % (PATH, sender_part(sender), options["handle_token"])
        listed = [{"id": str(sid),
                   "description": str(props.get("description", "")),
                   "preferred_trigger": str(props.get("preferred_trigger", ""))}
                  for sid, props in shortcuts]
        self.record({"call": "BindShortcuts", "session": str(session),
                     "parent_window": str(parent_window), "shortcuts": listed})
        bound = dbus.Array([
            dbus.Struct((s["id"], dbus.Dictionary({
                "description": s["description"],
                "trigger_description": s["preferred_trigger"]}, signature="sv")))
            for s in listed if s["id"] not in self.options.decline], signature="(sa{sv})")
        response = 1 if self.options.cancel else 0
        self.respond(request, response, {"shortcuts": bound} if response == 0 else {},
                     self.options.bind_delay)
        return request

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(SHORTCUTS, signature="oa(sa{sv})")
    def ShortcutsChanged(self, session, shortcuts):
        pass


class Control(dbus.service.Object):
    def __init__(self, bus, portal):
        super().__init__(bus, "/ywf/control")
        self.portal = portal

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def Calls(self):
        return self.portal.calls

    @dbus.service.method(CONTROL, in_signature="os", out_signature="")
    def Activate(self, session, shortcut_id):
        self.portal.Activated(session, shortcut_id, dbus.UInt64(1),
                              dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, in_signature="oas", out_signature="")
    def ChangeShortcuts(self, session, ids):
        self.portal.ShortcutsChanged(session, dbus.Array(
            [dbus.Struct((i, dbus.Dictionary({}, signature="sv"))) for i in ids],
            signature="(sa{sv})"))

    @dbus.service.method(CONTROL, in_signature="o", out_signature="")
    def CloseSession(self, session):
        closing = self.portal.sessions.pop(str(session), None)
        if closing is not None:
            closing.Closed(dbus.Dictionary({}, signature="sv"))
            closing.remove_from_connection()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--decline", action="append", default=[])
    parser.add_argument("--cancel", action="store_true")
    parser.add_argument("--bind-delay", type=int, default=0)
    parser.add_argument("--session-delay", type=int, default=0)
    parser.add_argument("--no-interface", action="store_true")
    parser.add_argument("--silent", action="store_true")
    options = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, options)
    control = Control(bus, portal)
    # Owning the name last: once it is there, everything answers.
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    try:
        loop.run()
    finally:
        del name, control


if __name__ == "__main__":
    sys.exit(main())
