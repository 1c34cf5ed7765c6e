#!/usr/bin/python3
"""What a screen reader hears of the status bar, read over the accessibility bus (AT-SPI).

Starts the program on a search of TREE and waits until the status bar's message reaches the bus
as a label's name, and until the change to it was announced. Run by status_bar.sh, which gives
it a private X server, session bus and accessibility bus.
"""
import os
import subprocess
import sys

import pyatspi
from gi.repository import GLib

SUMMARY = "duplicate file(s) found"
TIMEOUT_MS = 60000


def status_bar_names(app):
    """The names of the labels in the window's status bar."""
    names = []

    def walk(node, in_bar, depth):
        if node is None or depth > 12:
            return
        try:
            role = node.getRoleName()
            name = node.name or ""
            count = node.childCount
        except Exception:
            return
        in_bar = in_bar or role == "status bar"
        if in_bar and role == "label":
            names.append(name)
        for i in range(min(count, 50)):
            walk(node.getChildAtIndex(i), in_bar, depth + 1)

    walk(app, False, 0)
    return names


def main():
    program, tree = sys.argv[1], sys.argv[2]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    child = subprocess.Popen([program, "--search", tree], env=env)
    announced = []
    heard = {}

    def on_name(event):
        name = event.source.name if event.source else ""
        if SUMMARY in (name or ""):
            announced.append(name)

    def look():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and "gemmary" in (app.name or "").lower():
                heard["names"] = status_bar_names(app)
        if any(SUMMARY in n for n in heard.get("names", [])) and announced:
            pyatspi.Registry.stop()
            return False
        return True

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    GLib.timeout_add(250, look)
    GLib.timeout_add(TIMEOUT_MS, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    child.terminate()
    child.wait(timeout=20)

    names = heard.get("names", [])
    failures = []
    if not any(SUMMARY in n for n in names):
        failures.append("the status bar's labels read %r, without the summary" % names)
    if not announced:
        failures.append("no change of the summary was announced")
    if "Status" in names:
        failures.append("a label named 'Status' hides its text")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("status bar heard as", names, "; announced", announced[:1])
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
