"""The Send screen end to end across three test hosts: the window on one host hears two
skimlane-cli receivers on the others (and never itself), a person selects both, chooses three
files through the file dialog, and one run delivers every file to both, byte for byte. With
SKIMLANE_GALLERY_DIR set, the completed screen is kept as a picture there."""

import os
import sys

from desktop import App, Desktop, new_home, random_files, wait_for
from test_hosts import SKIPPED, TestHosts, assert_received, cli_receivers, skip_reason
RECEIVERS = {2: "Studio Laptop", 3: "Kitchen PC"}


def choose_file(app, desktop, opener, name):
    """Opens the file dialog with the button named opener and chooses one file in it."""
    app.click(desktop, opener, roles=("push button",))
    app.wait_for_control("Files", roles=("dialog",))
    app.click(desktop, name, roles=("label",), within=("Files", ("dialog",)))
    app.click(desktop, "Open", roles=("push button",), within=("Files", ("dialog",)))
    app.wait_until_gone("Files", roles=("dialog",))
    app.wait_for_control(name, roles=("label",))


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED

    home = new_home()
    # The window's home, where its file dialog opens, holds little beside the three files, so
    # that all of them show without scrolling.
    window_home = os.path.join(home, "window")
    names = random_files(window_home, {"holiday photo.jpg": 1_500_000, "notes.txt": 0,
                                       "song (live).mp3": 3_000_000})

    with TestHosts(3) as hosts, Desktop() as desktop, \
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

        # Both receivers are heard; with two listed neither is chosen by itself: clicks choose.
        for device in RECEIVERS.values():
            app.wait_for_control(device, roles=("check box",))
        for device in RECEIVERS.values():
            if not app.is_checked(app.wait_for_control(device, roles=("check box",))):
                app.click(desktop, device, roles=("check box",))
        wait_for("both receivers to be chosen", lambda: all(
            app.is_checked(app.wait_for_control(device, roles=("check box",)))
            for device in RECEIVERS.values()))
        # The window hears its own announcements too, and leaves itself out.
        assert app.find(app.application(), "Window Host", roles=("check box",)) is None, \
            "the window lists itself as a receiver"

        choose_file(app, desktop, "Files", names[0])
        for name in names[1:]:
            choose_file(app, desktop, "Add File", name)

        app.click(desktop, f"Start Share ({len(names)} files)", roles=("push button",))
        app.wait_for_control(f"All {len(names)} Files Sent Successfully!", roles=("label",),
                             timeout=60)

        desktop.keep_in_gallery("send-e2e-completed", app)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
