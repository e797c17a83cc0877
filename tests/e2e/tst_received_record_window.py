"""What Skimlane stored, and only that, end to end in the real window.

1. With ~/Downloads chosen as the received-files folder, a file the user put there by hand is
   not listed, and "Delete All Files from Device" deletes the received file and leaves the
   user's own.
2. A sender that stops half-way: the Receive screen says "Waiting for the sender…" after a few
   seconds, and the file still arrives whole once the sender goes on."""

import filecmp
import os
import socket
import struct
import subprocess
import sys

import pyatspi

from desktop import App, Desktop, new_home, ports, wait_for


def write_preferences(home, folder):
    settings = os.path.join(home, ".config", "Skimlane")
    os.makedirs(settings, exist_ok=True)
    with open(os.path.join(settings, "Skimlane.ini"), "w") as file:
        file.write(f"[General]\nalways_accept_transfers=true\nreceived_files_folder={folder}\n")


def list_menu_button(app):
    """The list's own "More options" button: above every row's."""
    def topmost():
        buttons = []
        for button in app.find_all(app.application(), "More options for Recent Received Files",
                                   roles=("push button",)):
            try:
                box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            except Exception:
                continue
            if box.width > 0:
                buttons.append((box.y, box.x, box.width, box.height))
        return min(buttons) if buttons else None
    y, x, width, height = wait_for("the list's 'More options'", topmost)
    return x + width // 2, y + height // 2


def first_flight(sender):
    header = sender.encode()
    return struct.pack(">iii", 0x7FFFFFFF, 1, len(header)) + header


def file_descriptor(name, size):
    encoded = name.encode()
    return struct.pack(">i", len(encoded)) + encoded + struct.pack(">q", size)


def read_byte(connection):
    byte = connection.recv(1)
    assert byte, "the receiver closed the connection"
    return byte[0]


def delete_all_leaves_the_users_file(desktop, app, cli_binary, home, app_ports):
    folder = os.path.join(home, "Downloads")
    own = os.path.join(folder, "tax return.pdf")
    with open(own, "wb") as file:
        file.write(b"the user's own")
    source = os.path.join(home, "photo.jpg")
    with open(source, "wb") as file:
        file.write(os.urandom(100_000))
    sender_env = dict(os.environ, HOME=os.path.join(home, "sender"),
                      SKIMLANE_TRANSFER_PORT=str(app_ports[0]))
    subprocess.run([cli_binary, "send", "--to", "127.0.0.1", source], env=sender_env,
                   stdout=subprocess.DEVNULL, check=True, timeout=60)
    assert filecmp.cmp(source, os.path.join(folder, "photo.jpg"), shallow=False)

    app.wait_for_control("File Received!", roles=("label", "panel"))
    app.click(desktop, "Back", roles=("push button",))
    app.wait_until_gone("File Received!", roles=("label", "panel"))
    app.wait_for_control("photo.jpg", roles=("list item",))
    assert app.find(app.application(), "tax return.pdf") is None, "a file put by hand is listed"
    desktop.keep_in_gallery("home-e2e-only-received", app)

    desktop.click_at(*list_menu_button(app))
    app.click(desktop, "Delete All Files from Device", roles=("menu item",))
    app.click(desktop, "Delete", roles=("push button",),
              within=("Delete All Received Files", ("dialog",)))
    wait_for("the received file to go", lambda: not os.path.exists(os.path.join(folder, "photo.jpg")))
    app.wait_until_gone("photo.jpg", roles=("list item",))
    with open(own, "rb") as file:
        assert file.read() == b"the user's own", "Delete All touched the user's own file"


def a_paused_sender_is_waited_for(desktop, app, home, app_ports):
    data = os.urandom(4 * 1024 * 1024)
    with socket.create_connection(("127.0.0.1", app_ports[0]), timeout=30) as connection:
        connection.sendall(first_flight("studio"))
        assert read_byte(connection) == 1, "the request was not accepted"
        connection.sendall(file_descriptor("film.mkv", len(data)) + data[:1_500_000])
        app.wait_for_control("Receiving file...", roles=("label",))
        # Nothing more for a while: the screen says whom it waits for.
        app.wait_for_control("Waiting for the sender…", roles=("label",), timeout=15)
        desktop.keep_in_gallery("receive-e2e-waiting-for-sender", app)
        assert app.find(app.application(), "Cancel", roles=("push button",)) is not None, \
            "no Cancel while waiting"
        connection.sendall(data[1_500_000:])
        assert read_byte(connection) == 1, "the file was not confirmed"
    app.wait_for_control("File Received!", roles=("label", "panel"))
    stored = os.path.join(home, "Downloads", "film.mkv")
    with open(stored, "rb") as file:
        assert file.read() == data, "the stored file differs"


def main(app_binary, cli_binary):
    home = new_home()
    app_ports = ports()
    os.makedirs(os.path.join(home, "Downloads"))
    write_preferences(home, os.path.join(home, "Downloads"))
    with Desktop() as desktop, App(app_binary, home, app_ports) as app:
        app.start()
        delete_all_leaves_the_users_file(desktop, app, cli_binary, home, app_ports)
        a_paused_sender_is_waited_for(desktop, app, home, app_ports)
        app.stop()
    print("2 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
