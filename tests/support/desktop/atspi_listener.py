#!/usr/bin/python3
# Listens on the accessibility bus as a screen reader does and says what it
# hears of one application, one event a line on stdout:
#   type<TAB>role<TAB>name<TAB>detail1<TAB>value
# "ready" once it listens. On stdin, "tree" prints the application's
# accessible tree ("node<TAB>depth<TAB>role<TAB>name<TAB>description" lines,
# then "end-tree"); end of input ends it.
#   atspi_listener.py <application name>
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402

import pyatspi  # noqa: E402

APPLICATION = sys.argv[1]

EVENTS = [
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:property-change:accessible-value",
    "object:value-changed",
    "object:state-changed:showing",
    "object:state-changed:focused",
    "object:children-changed",
    "object:text-changed",
    "focus:",
    "window:activate",
]


def say(*fields):
    print("\t".join(str(f).replace("\t", " ").replace("\n", "\\n").replace("\r", "\\r")
                    for f in fields), flush=True)


def ours(accessible):
    try:
        app = accessible.getApplication()
        return app is not None and app.name == APPLICATION
    except Exception:
        return False


def on_event(event):
    source = event.source
    if not ours(source):
        return
    try:
        role = source.getRoleName()
        name = source.name
    except Exception:
        role, name = "?", "?"
    value = ""
    if "value" in event.type:
        try:
            value = source.queryValue().currentValue
        except Exception:
            value = "?"
    say(event.type, role, name, event.detail1, value)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == APPLICATION:
            return app
    return None


def dump(node, depth):
    try:
        say("node", depth, node.getRoleName(), node.name, node.description)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                dump(child, depth + 1)
    except Exception as error:
        say("node", depth, "error", error, "")


def on_input(channel, condition):
    line = sys.stdin.readline()
    if not line:
        pyatspi.Registry.stop()
        return False
    line = line.strip()
    if line == "tree":
        app = application()
        if app is not None:
            dump(app, 0)
        say("end-tree")
    return True


for kind in EVENTS:
    pyatspi.Registry.registerEventListener(on_event, kind)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
GLib.idle_add(lambda: say("ready") and False)
pyatspi.Registry.start()
