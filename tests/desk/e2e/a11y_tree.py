"""Reads sfvdesk's accessible tree over AT-SPI, as a screen reader does, and
drives it by keys and by its actions.

Usage: a11y_tree.py <path of an SFV file to check>
Exits 0 when every check passes; prints what it saw and each failure.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

# Roles of the controls a screen reader names; containers and scroll bars are not controls.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_LIST,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_IMAGE, pyatspi.ROLE_PROGRESS_BAR, pyatspi.ROLE_LINK,
    pyatspi.ROLE_LABEL,
}
failures = []


def fail(text):
    print("FAIL:", text)
    failures.append(text)


def wait_for(what, probe, seconds=10):
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            fail(what)
            return None
        pump(0.1)


def pump(seconds):
    """Lets queued AT-SPI events reach their listeners."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "sfvdesk":
            return app
    return None


def walk(node):
    yield node
    if node.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL):
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def where(node):
    names = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        names.append("%s %r" % (node.getRoleName(), node.name))
        node = node.parent
    return " < ".join(names)


def panel_of(node):
    """The name of the panel holding the node: a mode panel is called as its command."""
    node = node.parent
    while node is not None and node.getRole() != pyatspi.ROLE_FRAME:
        if node.getRole() == pyatspi.ROLE_FILLER and node.name != "":
            return node.name
        node = node.parent
    return ""


def find(frame, role, name, panel=None):
    for node in walk(frame):
        if node.getRole() == role and node.name == name:
            if panel is None or panel_of(node) == panel:
                return node
    return None


def focused(node):
    """The focused control among the shown ones (a list's current item says it is
    focused too, even in a hidden list)."""
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING):
        return None
    if node.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL):
        return None
    if states.contains(pyatspi.STATE_FOCUSED):
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        found = focused(child) if child is not None else None
        if found is not None:
            return found
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def check_names(frame):
    for node in walk(frame):
        role = node.getRole()
        if role not in CONTROL_ROLES:
            continue
        if role == pyatspi.ROLE_LIST and node.parent.getRole() == pyatspi.ROLE_COMBO_BOX:
            continue  # a drop-down's own popup list
        if node.name == "":
            fail("nameless control: " + where(node))
        if role == pyatspi.ROLE_COMBO_BOX:
            # Named on Linux by its entry; its label tells what it is.
            labels = [relation.getTarget(0).name for relation in node.getRelationSet()
                      if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            if labels != ["Drive"]:
                fail("the drive list is labelled %r: %s" % (labels, where(node)))
        if role == pyatspi.ROLE_IMAGE and node.description == "":
            fail("a picture without a description: " + where(node))


def check_strip(frame):
    for number, name in enumerate(
            ["Create SFV File", "Check Whole Release", "Check Single File(s)"], start=1):
        command = find(frame, pyatspi.ROLE_PUSH_BUTTON, name, panel="Commands")
        if command is None:
            fail("no command button %r" % name)
            continue
        action = command.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            fail("%r has no Press action: %s" % (name, names))
        elif action.getKeyBinding(names.index("Press")) != "Alt+%d" % number:
            fail("%r: key %r" % (name, action.getKeyBinding(names.index("Press"))))
        if not command.getState().contains(pyatspi.STATE_FOCUSABLE):
            fail("%r does not take the focus" % name)
    banner = find(frame, pyatspi.ROLE_LINK, "zelvo online")
    if banner is None:
        fail("the banner is not a link")


def expect_focus(frame, what, role, name, panel):
    def right():
        node = focused(frame)
        return node is not None and node.getRole() == role and node.name == name and \
            panel_of(node) == panel
    if wait_for("%s: the focus is not on %s %r in %r" % (what, role, name, panel), right, 5):
        print("%s: focus on %r in %r" % (what, name, panel))


def check_mode_keys(frame):
    firsts = {1: (pyatspi.ROLE_TEXT, "Status", "Create SFV File"),
              2: (pyatspi.ROLE_PUSH_BUTTON, "SFV File...", "Check Whole Release"),
              3: (pyatspi.ROLE_PUSH_BUTTON, "SFV File...", "Check Single File(s)")}
    for number in (2, 1, 3, 2):
        subprocess.run(["xdotool", "key", "alt+%d" % number], check=True)
        expect_focus(frame, "Alt+%d" % number, *firsts[number])
    # The strip's Press, as a screen reader chooses a command.
    command = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Create SFV File", panel="Commands")
    command.queryAction().doAction(0)
    expect_focus(frame, "Press on Create SFV File", *firsts[1])
    command = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Check Whole Release", panel="Commands")
    command.queryAction().doAction(0)
    expect_focus(frame, "Press on Check Whole Release", *firsts[2])


def check_run(frame, sfv_path):
    panel = "Check Whole Release"
    edit = find(frame, pyatspi.ROLE_TEXT, "SFV file name", panel)
    log = find(frame, pyatspi.ROLE_TEXT, "Status", panel)
    listed = find(frame, pyatspi.ROLE_TEXT, "Bad and missing files", panel)
    gauge = find(frame, pyatspi.ROLE_PROGRESS_BAR, "Progress", panel)
    start = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Perform SFV Check Now!", panel)
    if None in (edit, log, listed, gauge, start):
        fail("the check-release controls are not all there")
        return
    if gauge.queryValue().currentValue != 0:
        fail("the bar starts at %r" % gauge.queryValue().currentValue)
    inserted = []

    def on_insert(event):
        if event.source == log:
            inserted.append(event.any_data)
    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
    pump(0.5)  # the program hears of the listener
    edit.queryEditableText().setTextContents(sfv_path)
    start.queryAction().doAction(0)
    summary = "[ 3 files processed ] - [ 1 good ] - [ 1 bad ] - [ 1 missing ]"
    wait_for("no summary in the status pane",
             lambda: summary in text_of(log).split("\n"), 20)
    pump(0.5)
    pyatspi.Registry.deregisterEventListener(on_insert, "object:text-changed:insert")
    print("--- Status\n" + text_of(log) + "--- Bad and missing files\n" + text_of(listed))
    if "BAD    : cd1.r01 (filesize 7)" not in text_of(listed).split("\n"):
        fail("the bad file is not in the second pane")
    if not any(summary in piece for piece in inserted):
        fail("no insertion of the summary was told: %r" % inserted)
    text = log.queryText()
    caret = text.caretOffset
    if caret != text.characterCount:
        fail("the caret is at %d of %d" % (caret, text.characterCount))
    # A screen reader reads line by line.
    at = text_of(log).index(summary) + 5
    line = text.getTextAtOffset(at, pyatspi.TEXT_BOUNDARY_LINE_START)
    if line[0] != summary + "\n":
        fail("the line at the summary reads %r" % (line[0],))
    value = gauge.queryValue()
    print("bar: %r of %r..%r" % (value.currentValue, value.minimumValue, value.maximumValue))
    if (value.minimumValue, value.maximumValue) != (0, 100) or value.currentValue != 100:
        fail("the bar's value after the run is %r" % value.currentValue)


def main():
    app = wait_for("sfvdesk is not on the accessibility bus", find_app, 20)
    if app is None:
        return 1
    app.setCacheMask(Atspi.Cache.NONE)  # states and texts read fresh
    frame = app.getChildAtIndex(0)
    if frame.getRole() != pyatspi.ROLE_FRAME:
        fail("the main window is a %s" % frame.getRoleName())
    check_names(frame)
    check_strip(frame)
    check_mode_keys(frame)
    check_run(frame, sys.argv[1])
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
