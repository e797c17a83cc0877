"""The Home screen, its sheets and the Receive screen as a screen reader and a keyboard see them,
across two test hosts. In every state (Home, each sheet, waiting, the request, receiving, the
result) each control that shows has its name and its place on screen. By keys alone: the sheets
open and close (Escape, Alt+Left) and give the focus back to the control that opened them, a
request opens on Reject and is accepted from there, a receive from a throttled sender is
cancelled with the Cancel button (the unfinished file goes, the sender fails, the result lists
only the stored file), a batch is received whole, a request is rejected with Escape without
leaving the page, and a received file's menu opens with the Menu key and closes back onto its
row. Escape on the request dialog over the Send screen rejects and stays on Send."""

import glob
import os
import subprocess
import sys
import threading
import time

from desktop import App, Desktop, new_home, random_files, wait_for
from keyboard import check_places, focused, key, tab_to
from test_hosts import SKIPPED, TestHosts, skip_reason

WINDOW, SENDER = 1, 2


class Sender:
    """skimlane-cli send on the sender host, its output collected as it comes."""

    def __init__(self, hosts, cli_binary, home, files):
        self.lines = []
        self.process = subprocess.Popen(
            hosts.command(SENDER, [cli_binary, "send", "--to", hosts.address(WINDOW), *files]),
            env=dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config")),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self._reader = threading.Thread(target=lambda: self.lines.extend(self.process.stdout),
                                        daemon=True)
        self._reader.start()

    def said(self, words):
        return any(line.startswith(words) for line in self.lines)

    def finish(self):
        self.process.wait(timeout=60)
        self._reader.join(timeout=10)
        return self.process.returncode, "".join(self.lines)


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED
    home = new_home()
    outbox = os.path.join(home, "outbox")
    random_files(outbox, {"first.txt": 2_000, "large.bin": 6_000_000})
    batch = random_files(os.path.join(home, "batch"),
                         {"one.txt": 100, "two.txt": 200, "three.txt": 300})
    with TestHosts(2) as hosts, Desktop() as desktop, \
            App(app_binary, home,
                on_host=lambda argv: hosts.command(WINDOW, argv, "Window Host")) as app:
        # The sender's link is slow, so that a file is still arriving when Cancel is pressed.
        subprocess.run(hosts.command(SENDER, ["tc", "qdisc", "add", "dev", "eth0", "root", "tbf",
                                              "rate", "2mbit", "burst", "32kb",
                                              "latency", "400ms"]), check=True)
        app.start()
        # Keys go to the window under the pointer (there is no window manager): the one click
        # of the test lands on the title, which does nothing.
        app.click(desktop, "Recent Received Files", roles=("label",))
        app.wait_for_control("Receive Files", roles=("push button",))
        check_places(app, "home")
        tab_order(app, ["Menu", "Lock-Screen Permission Guide", "Always Accept Transfers",
                        "Send Files", "Receive Files", "Refresh"])
        sheets_by_keys(app)

        tab_to(app, "Receive Files")
        key("Return")
        app.wait_for_control(hosts.address(WINDOW), roles=("label", "panel"))
        check_places(app, "waiting")

        received = os.path.join(home, "Downloads", "ShareFiles")
        cancel_by_keys(app, desktop, hosts, cli_binary, home, outbox, received)
        batch_by_keys(app, hosts, cli_binary, home, batch, received)
        reject_by_escape(app, hosts, cli_binary, home, outbox, "Receive File")
        desktop.keep_in_gallery("receive-e2e-keyboard-waiting", app)

        # Escape goes back Home, where the received files are listed.
        key("Escape")
        app.wait_for_control("Receive Files", roles=("push button",))
        app.wait_for_control("one.txt", roles=("list item",))
        check_places(app, "home with files")
        row_menu_by_keys(app, desktop, "one.txt", ["two.txt", "three.txt", "first.txt"])

        tab_to(app, "Send Files")
        key("Return")
        app.wait_for_control("Files", roles=("push button",))
        reject_by_escape(app, hosts, cli_binary, home, outbox, "Send Files")
    print("1 passed, 0 failed")
    return 0


def tab_order(app, names):
    """Tab meets the named controls in reading order, each once in a round (the window opens
    with the keys on its first control)."""
    met = []
    start = focused(app)
    if start and start[0] in names:
        met.append(start[0])
    for _ in range(3 * len(names)):
        key("Tab")
        time.sleep(0.2)
        current = wait_for("a control with the focus", lambda: focused(app))
        if current[0] in names and current[0] not in met:
            met.append(current[0])
        if len(met) == len(names):
            break
    assert met == names, f"Tab went {met}"


def focus_returns(app, control, after):
    """The keys go on from where they were before a sheet or menu opened."""
    wait_for(f"the focus back on {control} after {after}", lambda: focused(app) == control)


def sheets_by_keys(app):
    """Each sheet of the Home screen, opened and closed by keys, with its controls on the bus."""
    tab_to(app, "Menu")
    key("Return")
    app.wait_for_control("Menu", roles=("dialog",))
    check_places(app, "menu sheet")
    key("Escape")
    app.wait_until_gone("Menu", roles=("dialog",))
    focus_returns(app, ("Menu", "push button"), "the menu sheet closed")

    for row, title, closing in (("Language", "Choose Language", "alt+Left"),
                                ("Supported Connection Types", "Supported Connection Types",
                                 "Escape")):
        tab_to(app, "Menu")
        key("Return")
        app.wait_for_control("Menu", roles=("dialog",))
        tab_to(app, row)
        key("Return")
        app.wait_for_control(title, roles=("dialog",))
        check_places(app, f"sheet '{title}'")
        key(closing)
        app.wait_until_gone(title, roles=("dialog",))
        focus_returns(app, ("Menu", "push button"), f"'{title}' closed")

    guide = "Lock-Screen Permission Guide"
    tab_to(app, guide)
    key("Return")
    app.wait_for_control(guide, roles=("dialog",))
    check_places(app, "permission guide")
    tab_to(app, "Allow")
    key("space")
    app.wait_for_control("Allowed", roles=("label",))
    check_places(app, "permission guide, one allowed")
    # The close cross works by keys too.
    tab_to(app, "Close")
    key("Return")
    app.wait_until_gone(guide, roles=("dialog",))


def answer_by_keys(app, keys, desktop=None):
    """The request dialog opens with the focus on Reject; keys does the rest. With desktop,
    the dialog is kept in the gallery."""
    app.wait_for_control("Connection Request", roles=("dialog",))
    wait_for("the focus on Reject", lambda: focused(app) == ("Reject", "push button"))
    check_places(app, "request dialog")
    if desktop is not None:
        desktop.keep_in_gallery("receive-e2e-request-on-reject", app)
    # A new dialog's Accept takes nothing in its first half second.
    time.sleep(0.6)
    key(*keys)
    app.wait_until_gone("Connection Request", roles=("dialog",))


def cancel_by_keys(app, desktop, hosts, cli_binary, home, outbox, received):
    sender = Sender(hosts, cli_binary, os.path.join(home, "sender 1"),
                    [os.path.join(outbox, "first.txt"), os.path.join(outbox, "large.bin")])
    # Tab goes from Reject to Accept; Space accepts.
    answer_by_keys(app, ["Tab", "space"], desktop)
    wait_for("large.bin to arrive", lambda: sender.said("connecting large.bin ") and
             app.find(app.application(), "large.bin", ("label", "panel")), timeout=30)
    app.wait_for_control("Cancel", roles=("push button",))
    check_places(app, "receiving")
    tab_to(app, "Cancel")
    desktop.keep_in_gallery("receive-e2e-cancel-focused", app)
    key("Return")
    code, output = sender.finish()
    assert code != 0, f"the sender did not fail: {output}"
    assert not sender.said("completed large.bin "), output
    # The result lists what was stored before, and nothing of the cut file is left.
    # One file stored: the heading tells its name.
    heading = app.wait_for_control("File Received!", roles=("label", "panel"))
    assert "first.txt" in heading.description and "large.bin" not in heading.description, \
        f"the result tells '{heading.description}'"
    assert sorted(os.listdir(received)) == ["first.txt"], os.listdir(received)
    check_places(app, "result after cancel")
    tab_to(app, "Show QR Code & Receive More")
    key("Return")
    app.wait_for_control(hosts.address(WINDOW), roles=("label", "panel"))


def batch_by_keys(app, hosts, cli_binary, home, batch, received):
    sender = Sender(hosts, cli_binary, os.path.join(home, "sender 2"),
                    [os.path.join(home, "batch", name) for name in batch])
    answer_by_keys(app, ["Tab", "Return"])
    code, output = sender.finish()
    assert code == 0, f"the sender failed: {output}"
    app.wait_for_control("3 Files Received!", roles=("label",))
    for name in batch:
        app.wait_for_control(f"Open {name}", roles=("push button",))
        assert os.path.exists(os.path.join(received, name)), name
    check_places(app, "result of a batch")
    tab_to(app, "Show QR Code & Receive More")
    key("space")
    app.wait_for_control(hosts.address(WINDOW), roles=("label", "panel"))
    assert not glob.glob(os.path.join(received, ".*")), "a temporary file is left"


def reject_by_escape(app, hosts, cli_binary, home, outbox, page_title):
    """Escape on the request dialog rejects, and the page behind stays."""
    sender = Sender(hosts, cli_binary, os.path.join(home, f"sender {page_title}"),
                    [os.path.join(outbox, "first.txt")])
    answer_by_keys(app, ["Escape"])
    code, output = sender.finish()
    assert code != 0 and "reject" in output.lower(), f"the request was not rejected: {output}"
    app.wait_for_control(page_title, roles=("label",))
    app.wait_for_control("Back", roles=("push button",))


def row_menu_by_keys(app, desktop, name, others):
    """The Menu key opens a received file's menu on its first item; Return takes it."""
    tab_to(app, name)
    key("Menu")
    app.wait_for_control("Remove from History", roles=("menu item",))
    check_places(app, "a received file's menu")
    key("Escape")
    app.wait_until_gone("Remove from History", roles=("menu item",))
    focus_returns(app, (name, "list item"), "the row's menu closed")
    # Its "More options" button opens the same menu with Enter.
    row = app.find(app.application(), name, ("list item",))
    assert row is not None
    tab_to(app, name)
    key("Tab", "Tab", "Tab")
    assert focused(app) == (f"More options for {name}", "push button"), f"focus on {focused(app)}"
    key("Return")
    app.wait_for_control("Remove from History", roles=("menu item",))
    # Opened by the keys, the menu has them on its first item.
    wait_for("the keys on the menu's first item",
             lambda: focused(app) == ("Remove from History", "menu item"))
    key("Return")
    app.wait_until_gone(name, roles=("list item",))
    # The row went with its menu: the keys go on from the row that took its place.
    current = wait_for("a control with the focus after the row went", lambda: focused(app))
    assert current[1] == "list item" and current[0] in others, \
        f"the focus went to {current}, not to another file's row"
    desktop.keep_in_gallery("home-e2e-row-removed-focus", app)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
