"""The transfer history end to end in the real window: a file arrives, the received-files folder
is changed in the menu, and the History sheet still lists the earlier file, opens it where it
was stored and opens its folder. A request nobody answered is there as a missed request."""

import os
import socket
import struct
import subprocess
import sys

import pyatspi

from desktop import App, Desktop, new_home, ports, wait_for
from keyboard import check_places, tab_to


def recording_opener(home):
    """The program the app opens files and folders with: it writes down what it got."""
    record = os.path.join(home, "opened.txt")
    script = os.path.join(home, "open.sh")
    with open(script, "w") as file:
        file.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{record}'\n")
    os.chmod(script, 0o755)
    return script, record


def opened_paths(record):
    try:
        with open(record) as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def preferences(home):
    return os.path.join(home, ".config", "Skimlane", "Skimlane.ini")


def write_preferences(home, always_accept):
    os.makedirs(os.path.dirname(preferences(home)), exist_ok=True)
    with open(preferences(home), "w") as file:
        file.write(f"[General]\nalways_accept_transfers={'true' if always_accept else 'false'}\n")


def open_menu_row(desktop, app, row):
    app.click(desktop, "Menu", roles=("push button",))
    app.wait_for_control("Menu", roles=("dialog",))
    app.click(desktop, row, within=("Menu", ("dialog",)))
    app.wait_until_gone("Menu", roles=("dialog",))


def change_folder(desktop, app, folder):
    """The menu's folder row, the application's folder dialog, its location field."""
    open_menu_row(desktop, app, "Received Files Folder")
    dialog = ("Received Files Folder", ("dialog",))
    app.wait_for_control(*dialog)
    app.click(desktop, "Location", roles=("push button",), within=dialog)
    app.wait_for_control("Location", roles=("text",))
    subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "20", folder + "/"], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    app.click(desktop, "Choose This Folder", roles=("push button",), within=dialog)
    app.wait_until_gone(*dialog)

    def stored():
        try:
            with open(preferences(app.home)) as file:
                return f"received_files_folder={folder}" in file.read()
        except OSError:
            return False
    wait_for("the new folder stored", stored)


def unanswered_request(port, sender):
    """A request that waits for the user and gives up before anybody answers."""
    header = sender.encode()
    connection = socket.create_connection(("127.0.0.1", port), timeout=30)
    connection.sendall(struct.pack(">iii", 0x7FFFFFFF, 1, len(header)) + header)
    return connection


def main(app_binary, cli_binary):
    home = new_home()
    app_ports = ports()
    opener, record = recording_opener(home)
    write_preferences(home, always_accept=True)
    source = os.path.join(home, "beach photo.jpg")
    with open(source, "wb") as file:
        file.write(os.urandom(150_000))
    stored = os.path.join(home, "Downloads", "ShareFiles", "beach photo.jpg")
    inbox = os.path.join(home, "Inbox")
    os.makedirs(inbox)

    with Desktop() as desktop, App(app_binary, home, app_ports, opener=opener) as app:
        app.start()
        sender_env = dict(os.environ, HOME=os.path.join(home, "sender"),
                          SKIMLANE_TRANSFER_PORT=str(app_ports[0]))
        subprocess.run([cli_binary, "send", "--name", "Studio PC", "--to", "127.0.0.1", source],
                       env=sender_env, stdout=subprocess.DEVNULL, check=True, timeout=60)
        assert os.path.exists(stored), "the file was not stored"
        app.wait_for_control("File Received!", roles=("label", "panel"))
        app.click(desktop, "Back", roles=("push button",))
        app.wait_until_gone("File Received!", roles=("label",))

        change_folder(desktop, app, inbox)

        # Asked, and given up on by the sender before anybody answered.
        app.click(desktop, "Always Accept Transfers", roles=("check box",))
        wait_for("always-accept off", lambda: "always_accept_transfers=false"
                 in open(preferences(home)).read())
        connection = unanswered_request(app_ports[0], "night owl")
        app.wait_for_control("Connection Request", roles=("dialog",))
        connection.close()
        app.wait_until_gone("Connection Request", roles=("dialog",))

        open_menu_row(desktop, app, "History")
        sheet = ("History", ("dialog",))
        app.wait_for_control(*sheet)
        app.wait_for_control("Received from Studio PC · 127.0.0.1", roles=("list item",))
        app.wait_for_control("beach photo.jpg", roles=("push button",))
        wait_for("the withdrawn request listed", lambda: pyatspi.findDescendant(
            app.application(), lambda node: node is not None and node.name.startswith(
                "Request from night owl withdrawn · 127.0.0.1 · ")))
        desktop.keep_in_gallery("history-e2e", app)
        # Every control of the sheet is named and has its place; the keys reach the file.
        check_places(app, "the History sheet")
        tab_to(app, "beach photo.jpg")

        app.click(desktop, "beach photo.jpg", roles=("push button",), within=sheet)
        wait_for("the earlier file opened", lambda: stored in opened_paths(record))
        app.click(desktop, "Open Folder", roles=("push button",), within=sheet)
        wait_for("its folder opened",
                 lambda: os.path.dirname(stored) in opened_paths(record))
        assert inbox not in opened_paths(record), "the new folder was opened instead"
        app.stop()
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
