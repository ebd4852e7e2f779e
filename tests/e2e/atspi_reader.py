#!/usr/bin/python3
"""Reads a program through the accessibility bus as a screen reader does.

  atspi_reader.py tree APP              the program's tree: role 'name' [states]
  atspi_reader.py frames APP            the names of its frames, one a line
  atspi_reader.py focused APP           role 'name' of the object with the focus
  atspi_reader.py press APP FRAME NAME  presses the push button NAME in FRAME
  atspi_reader.py events SECONDS FILE   focus, window and name events for that
                                        long, a line each into FILE

Exits 1 when the program is not on the bus (yet), 2 when the object asked
for is not there, 3 when the bus could not be read. Every call looks once;
the caller repeats and bounds.
"""
import sys

import pyatspi
from gi.repository import GLib

STATES = [(pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_SELECTED, "selected"),
          (pyatspi.STATE_ACTIVE, "active")]
MAX_DEPTH = 8


def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    sys.exit(1)


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(node, depth=0):
    yield node, depth
    if depth < MAX_DEPTH:
        for child in children(node):
            yield from walk(child, depth + 1)


def describe(node):
    states = node.getState()
    marks = [word for state, word in STATES if states.contains(state)]
    text = "%s '%s'" % (node.getRoleName(), node.name)
    return text + (" [%s]" % " ".join(marks) if marks else "")


def frames(app):
    return [c for c in children(app) if c.getRole() == pyatspi.ROLE_FRAME]


def main(argv):
    command = argv[1]
    if command == "events":
        out = open(argv[3], "w")

        def heard(event):
            source = event.source
            if event.type.startswith("object:state-changed:focused") and not event.detail1:
                return
            print("%s: %s" % (event.type, describe(source)), file=out, flush=True)
        pyatspi.Registry.registerEventListener(
            heard, "window:activate", "object:state-changed:focused",
            "object:property-change:accessible-name")
        print("listening", file=out, flush=True)
        GLib.timeout_add(int(float(argv[2]) * 1000), pyatspi.Registry.stop)
        pyatspi.Registry.start()
        return
    app = app_named(argv[2])
    if command == "tree":
        for node, depth in walk(app):
            print("  " * depth + describe(node))
    elif command == "frames":
        for frame in frames(app):
            print(frame.name)
    elif command == "focused":
        for node, _ in walk(app):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                print(describe(node))
                return
        sys.exit(2)
    elif command == "press":
        for frame in frames(app):
            if frame.name != argv[3]:
                continue
            for node, _ in walk(frame):
                if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == argv[4]:
                    action = node.queryAction()
                    for i in range(action.nActions):
                        if action.getName(i).lower() == "press":
                            action.doAction(i)
                            print("pressed")
                            return
        sys.exit(2)
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except Exception as error:  # the bus or the program went away mid-walk
        sys.stderr.write("%s\n" % error)
        sys.exit(3)
