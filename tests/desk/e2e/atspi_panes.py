#!/usr/bin/env python3
"""Reads sfvdesk's window through AT-SPI, as a screen reader does.

Usage: atspi_panes.py <pattern> [<seconds>]

Waits (up to <seconds>, 20) for the application "sfvdesk" and its window
"Zelvo v1.2", then until some accessible of the window holds a line that matches
the regular expression <pattern> in its text, name or description. Prints
"window", then the text of each text field that holds one line as
"field <text>", then each matching line
as "line <text>" and exits 0. When the time is up without a match it prints
"unreadable" if no accessible of the window holds a status pane's "Status:" line
at all (the panes expose no text), else "missing", and exits 1.
"""
import re
import sys
import time

import pyatspi

pattern = re.compile(sys.argv[1])
deadline = time.monotonic() + float(sys.argv[2] if len(sys.argv) > 2 else 20)


def texts(accessible):
    """The texts a screen reader can read of one accessible."""
    found = []
    try:
        text = accessible.queryText()
        found.append(text.getText(0, text.characterCount))
    except NotImplementedError:
        pass
    found += [accessible.name or "", accessible.description or ""]
    return found


def walk(accessible, depth=0):
    yield accessible
    if depth > 40:
        return
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "sfvdesk":
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.name == "Zelvo v1.2":
                return window
    return None


window = None
while window is None and time.monotonic() < deadline:
    window = main_window()
    if window is None:
        time.sleep(0.2)
if window is None:
    print("no window")
    sys.exit(1)
print("window", flush=True)

status_seen = False
while True:
    lines, fields = [], []
    for accessible in walk(window):
        role = accessible.getRole()
        for text in texts(accessible):
            for line in text.splitlines():
                if line.startswith("Status:"):
                    status_seen = True
                if pattern.search(line):
                    lines.append(line)
        if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            field = texts(accessible)[0]
            if field and "\n" not in field:
                fields.append(field)
    if lines:
        for field in fields:
            print("field", field)
        for line in lines:
            print("line", line)
        sys.exit(0)
    if time.monotonic() >= deadline:
        for field in fields:
            print("field", field)
        print("missing" if status_seen else "unreadable")
        sys.exit(1)
    time.sleep(0.3)
