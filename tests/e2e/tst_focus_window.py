"""By keys alone at the window's smallest size, 360x560: Tab and Shift+Tab walk every page (the
Receive screen's result, Home with received files, the Send screen, the menu sheet) in reading
order, the received list newest first as it shows, and right to left in Arabic; every control the
keys reach shows whole inside the window (the page scrolls to it); after a page change or a
closed sheet the keys are on a named control, and Home is back at its top."""

import os
import subprocess
import sys
import time

import pyatspi

from desktop import App, Desktop, new_home, ports, random_files, shown_windows, wait_for
from keyboard import CONTAINERS, key

SCREEN = (360, 560)
TITLE = "Skimlane : Fast Files Share"


def takes_keys(node):
    """A control, or a text stop: a described group (a panel) that takes the keys itself."""
    role = node.getRoleName()
    return role not in CONTAINERS or (
        role == "panel" and node.getState().contains(pyatspi.STATE_FOCUSABLE))


def focused_node(app):
    found = pyatspi.findAllDescendants(
        app.window(), lambda node: node is not None and takes_keys(node)
        and node.getState().contains(pyatspi.STATE_FOCUSED)
        and node.getState().contains(pyatspi.STATE_SHOWING))
    return found[-1] if found else None


def box(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x, extents.y, extents.width, extents.height


def path(node):
    steps = []
    while node is not None and node.getRoleName() not in ("frame", "application"):
        steps.append(node.getIndexInParent())
        node = node.parent
    return tuple(reversed(steps))


def contains(outer, inner):
    return (outer[0] <= inner[0] and outer[1] <= inner[1] and
            inner[0] + inner[2] <= outer[0] + outer[2] and inner[1] + inner[3] <= outer[1] + outer[3])


def follows(before, after, right_to_left):
    """Whether after comes after before in reading order (boxes measured at the same moment)."""
    if contains(before, after) or contains(after, before):
        return True
    overlap = min(before[1] + before[3], after[1] + after[3]) - max(before[1], after[1])
    if overlap > min(before[3], after[3]) / 2:
        centre = lambda b: b[0] + b[2] / 2
        return centre(after) < centre(before) if right_to_left else centre(after) > centre(before)
    return after[1] >= before[1] + before[3] / 2


def settle():
    time.sleep(0.25)
    pyatspi.clearCache()


def walk(app, page, backwards=False, right_to_left=False, limit=60, in_order=True):
    """Presses Tab (Shift+Tab) round the page once; answers the names met in order. Fails on a
    control outside the window or one out of reading order."""
    window = app.window_box()
    settle()
    start = focused_node(app)
    assert start is not None, f"{page}: nothing has the keys"
    names, previous = [start.name], start
    # Once round the page the keys wrap from its last control to its first: one step may go
    # back up, no more.
    wrapped = False
    for _ in range(limit):
        key("shift+Tab" if backwards else "Tab")
        # The page scrolls to the control once the focus moved.
        time.sleep(0.2)
        settle()
        current = wait_for(f"{page}: a focused control", lambda: focused_node(app), timeout=5)
        where = box(current)
        if path(current) == path(start):
            return names
        assert contains(window, where), \
            f"{page}: '{current.name}' ({current.getRoleName()}) at {where} is outside the window {window}"
        before = box(previous)
        ordered = follows(where, before, right_to_left) if backwards else \
            follows(before, where, right_to_left)
        if not ordered and not wrapped:
            wrapped = ordered = True
        ordered = ordered or not in_order
        assert ordered, (f"{page}: '{current.name}' at {where} does not follow "
                         f"'{previous.name}' at {before} in reading order")
        names.append(current.name)
        previous = current
    raise AssertionError(f"{page}: Tab never came round: {names}")


def focused_name(app):
    settle()
    try:
        node = wait_for("a focused control", lambda: focused_node(app), timeout=10)
    except AssertionError:
        anything = pyatspi.findAllDescendants(
            app.window(), lambda n: n is not None and n.getState().contains(pyatspi.STATE_FOCUSED))
        raise AssertionError("no control has the keys; focused: " +
                             ", ".join(f"{n.getRoleName()} '{n.name}'" for n in anything))
    return node.name


def give_keys_to_window():
    """What a window manager does for a new window: the keyboard goes to it."""
    window = wait_for("the window", lambda: shown_windows(TITLE))[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True)


def write_settings(home, **values):
    folder = os.path.join(home, ".config", "Skimlane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Skimlane.ini"), "w") as ini:
        ini.write("[General]\n" + "".join(f"{k}={v}\n" for k, v in values.items()))


def main(app_binary, cli_binary):
    home = new_home()
    app_ports = ports()
    files = random_files(os.path.join(home, "outbox"),
                         {"f1.txt": 100, "f2.txt": 200, "f3.txt": 300})
    write_settings(home, always_accept_transfers="true")
    with Desktop(SCREEN), App(app_binary, home, app_ports) as app:
        app.start()
        give_keys_to_window()
        assert app.window_box() == (0, 0, *SCREEN), f"the window is {app.window_box()}"
        sender_env = dict(os.environ, HOME=os.path.join(home, "sender"),
                          SKIMLANE_TRANSFER_PORT=str(app_ports[0]))
        subprocess.run([cli_binary, "send", "--to", "127.0.0.1",
                        *[os.path.join(home, "outbox", name) for name in files]],
                       env=sender_env, stdout=subprocess.DEVNULL, check=True, timeout=60)

        # The Receive screen opened by itself: its result, Open Folder and the QR button below
        # the fold, are reached and shown.
        app.wait_for_control("3 Files Received!", roles=("label",))
        result = walk(app, "Receive result")
        for name in ("Back", "Open Folder", "Show QR Code & Receive More"):
            assert name in result, f"Tab never reached '{name}' on the result: {result}"

        # Back home at the top, the keys on a named control; the list newest first both ways.
        key("Escape")
        app.wait_until_gone("3 Files Received!", roles=("label",))
        assert focused_name(app), "nothing has the keys after Back"
        title = app.wait_for_control("Menu", roles=("push button",))
        assert box(title)[1] >= 0, f"Home came back scrolled: Menu at {box(title)}"
        forward = walk(app, "Home")
        rows = [name for name in forward if name in files]
        assert rows == ["f3.txt", "f2.txt", "f1.txt"], f"the rows by Tab: {rows}"
        backward = walk(app, "Home, Shift+Tab", backwards=True)
        assert backward[1:] == list(reversed(forward[1:])), \
            f"Shift+Tab is not Tab reversed: {forward} / {backward}"

        # The Send screen: the keys start in it, and come back to Send Files after it.
        app.wait_for_control("Send Files", roles=("push button",))
        while focused_name(app) != "Send Files":
            key("Tab")
        key("Return")
        app.wait_for_control("Start Share (0 files)", roles=("push button",))
        assert focused_name(app) in ("Files", "Back"), f"the keys on Send: {focused_name(app)}"
        walk(app, "Send")
        key("Escape")
        app.wait_until_gone("Start Share (0 files)", roles=("push button",))
        wait_for("the keys back on Send Files", lambda: focused_name(app) == "Send Files")

        # The menu sheet, scrolled to each row; Escape gives the keys back to Menu.
        while focused_name(app) != "Menu":
            key("shift+Tab")
        key("Return")
        app.wait_for_control("Menu", roles=("dialog",))
        # Every row shows as the keys reach it. Close reads first (a screen reader's review
        # follows the tree), and Tab meets it between the last row and the first.
        sheet = walk(app, "Menu sheet")
        assert sheet[-1] == "Close", f"the menu sheet's Tab order: {sheet}"
        dialog = app.find(app.application(), "Menu", ("dialog",))
        close = app.find(dialog, "Close", ("push button",))
        first_row = app.find(dialog, "Language")
        assert path(close) < path(first_row), \
            f"Close at {path(close)} reads after the first row at {path(first_row)}"
        key("Escape")
        app.wait_until_gone("Menu", roles=("dialog",))
        wait_for("the keys back on Menu", lambda: focused_name(app) == "Menu")
        app.stop()

        # Right to left: the same walk reads from the right.
        write_settings(home, selected_language="ar")
        app.start()
        give_keys_to_window()
        # The rows are below the fold at this size: made, not yet shown.
        wait_for("the received rows", lambda: pyatspi.findDescendant(
            app.application(), lambda node: node is not None and node.name == "f3.txt"
            and node.getRoleName() == "list item"))
        walk(app, "Home in Arabic", right_to_left=True)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
