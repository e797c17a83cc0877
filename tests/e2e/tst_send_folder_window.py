"""A folder sent from the window across two test hosts: a person presses "Add Folder" under the
empty batch, opens the folder in the dialog and chooses it; its files (hidden ones and those of
its subfolder included) join the batch as one row, which a screen reader hears with the folder's
file count and size, and one run delivers them with their paths to a skimlane-cli receiver, which
keeps the folder's structure, byte for byte; the row then says all were sent. With
SKIMLANE_GALLERY_DIR set, the batch and the completed screen are kept as pictures there."""

import os
import sys

from desktop import App, Desktop, new_home, random_files, wait_for
from keyboard import key
from test_hosts import SKIPPED, TestHosts, assert_received, cli_receivers, skip_reason
RECEIVERS = {2: "Studio Laptop"}
DIALOG = ("Add Folder", ("dialog",))


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED

    home = new_home()
    window_home = os.path.join(home, "window")
    album = os.path.join(window_home, "Album")
    random_files(os.path.join(album, "2026"), {"beach.jpg": 700_000})
    random_files(album, {".hidden": 10, "notes.txt": 0, "song.mp3": 1_200_000})
    names = ["Album/.hidden", "Album/2026/beach.jpg", "Album/notes.txt", "Album/song.mp3"]

    with TestHosts(2) as hosts, Desktop() as desktop, \
            cli_receivers(hosts, home, cli_binary, RECEIVERS):
        run(app_binary, window_home, hosts, desktop, names)

    assert_received(window_home, home, RECEIVERS, names)
    print("1 passed, 0 failed")
    return 0


def run(app_binary, home, hosts, desktop, names):
    with App(app_binary, home,
             on_host=lambda argv: hosts.command(1, argv, "Window Host")) as app:
        app.start()
        app.click(desktop, "Send Files", roles=("push button",))
        device = RECEIVERS[2]
        app.wait_for_control(device, roles=("check box",))
        if not app.is_checked(app.wait_for_control(device, roles=("check box",))):
            app.click(desktop, device, roles=("check box",))

        app.click(desktop, "Add Folder", roles=("push button",))
        app.wait_for_control(*DIALOG)
        # In folder mode the dialog lists folders only, and takes the one it shows.
        app.click(desktop, "Album", roles=("label",), within=DIALOG)
        key("Return")
        app.wait_for_control("2026", roles=("label",))
        app.click(desktop, "Choose This Folder", roles=("push button",), within=DIALOG)
        app.wait_until_gone(*DIALOG)

        app.wait_for_control(f"Selected Files ({len(names)})", roles=("label",))
        row = app.wait_for_control("Album", roles=("list item",))
        assert row.description == "4 files, 1.8 MB, waiting", row.description
        # One row for the folder: none for its files.
        for name in names:
            assert app.find(app.application(), name) is None, f"a row for {name}"
        desktop.keep_in_gallery("send-folder-batch", app)

        app.click(desktop, f"Start Share ({len(names)} files)", roles=("push button",))
        app.wait_for_control(f"All {len(names)} Files Sent Successfully!", roles=("label",),
                             timeout=60)
        wait_for("the folder's row marked sent",
                 lambda: getattr(app.find(app.application(), "Album", ("list item",)),
                                 "description", None) == "4 files, 1.8 MB, sent")
        desktop.keep_in_gallery("send-folder-completed", app)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
