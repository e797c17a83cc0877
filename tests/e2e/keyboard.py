"""What a keyboard and a screen reader meet in the window: keys pressed through xdotool, the
control with the focus, and the faults of the accessibility tree (a showing control without a
place on screen, a focusable one without a name)."""

import os
import subprocess
import time

import pyatspi

# Nodes that hold controls rather than being one. A page holds the focus scope of its controls;
# a scroll bar never takes the keys here, though the bus calls it focusable.
CONTAINERS = ("frame", "window", "layered pane", "panel", "filler", "page tab list", "page tab",
              "scroll bar")


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True, env=os.environ)


def placeless(app):
    """Every showing, named node of the window without a place on screen, and every showing
    control that takes the focus but has no name. Hidden nodes are visited too, as a screen
    reader walks them: an item the bus first met hidden may get no place once it shows."""
    faults = []

    def visit(node, depth):
        if node is None or depth > 60:
            return
        try:
            state = node.getState()
            name = node.name
            role = node.getRoleName()
            count = node.childCount
        except Exception:  # gone while the tree was read
            return
        showing = state.contains(pyatspi.STATE_SHOWING)
        if showing and not name and role not in CONTAINERS \
                and state.contains(pyatspi.STATE_FOCUSABLE):
            faults.append(f"unnamed {role}")
        if showing and name and role not in ("frame", "window"):
            try:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                empty = box.width <= 0 or box.height <= 0
            except NotImplementedError:
                empty = True
            if empty:
                faults.append(f"{role} '{name}'")
        for index in range(count):
            try:
                visit(node.getChildAtIndex(index), depth + 1)
            except Exception:
                continue

    visit(app.window(), 0)
    return faults


def check_places(app, state):
    # The tree settles after a change; a fault that stays is a fault.
    time.sleep(0.6)
    faults = placeless(app)
    if faults:
        time.sleep(1.5)
        faults = placeless(app)
    assert not faults, f"{state}: without a place on screen or a name: {', '.join(faults)}"


def focused(app):
    """The name and role of the control with the keyboard focus, or None. Containers (the
    popup layer, panes) may keep a stale focused state; the control is what a reader speaks."""
    found = pyatspi.findAllDescendants(
        app.window(), lambda node: node is not None and node.getRoleName() not in CONTAINERS
        and node.getState().contains(pyatspi.STATE_FOCUSED))
    return (found[-1].name, found[-1].getRoleName()) if found else None


def tab_to(app, name, limit=30):
    """Presses Tab until the control named name has the focus."""
    for _ in range(limit):
        pyatspi.clearCache()
        current = focused(app)
        if current and current[0] == name:
            return
        key("Tab")
        time.sleep(0.15)
    raise AssertionError(f"Tab never reached '{name}' (last: {focused(app)})")
