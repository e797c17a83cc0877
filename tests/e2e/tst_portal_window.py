"""The desktop's own file chooser: with Debian's xdg-desktop-portal and its GTK backend on the
test's session bus, the Send screen's Files tile opens the portal's dialog (not the application's
own), three files are chosen there by keys as a person would (Ctrl+L, a folder, Ctrl+A, Enter),
and the Send screen lists them."""

import os
import shutil
import subprocess
import sys
import time

from desktop import App, Desktop, new_home, ports, random_files, shown_windows, wait_for
from keyboard import key

TITLE = "Skimlane : Fast Files Share"
SKIPPED = 77


def main(app_binary, cli_binary):
    if not os.path.exists("/usr/libexec/xdg-desktop-portal") or \
            not os.path.exists("/usr/libexec/xdg-desktop-portal-gtk"):
        print("skipped: xdg-desktop-portal or xdg-desktop-portal-gtk is not installed")
        return SKIPPED
    home = new_home()
    outbox = os.path.join(home, "outbox")
    names = random_files(outbox, {"one.txt": 100, "two.txt": 200, "three.txt": 300})
    with Desktop() as desktop:
        # The portal and its backend are started by the bus for the first request: they need the
        # display, and the desktop whose backend to use.
        subprocess.run(["dbus-update-activation-environment", f"DISPLAY={desktop.display}",
                        "XDG_CURRENT_DESKTOP=GNOME", f"HOME={home}",
                        f"XDG_RUNTIME_DIR={os.path.join(home, '.runtime')}"], check=True)
        with App(app_binary, home, ports()) as app:
            app.start()
            app.click(desktop, "Send Files", roles=("push button",))
            app.wait_for_control("Start Share (0 files)", roles=("push button",))
            app.click(desktop, "Files", roles=("push button",))
            # The portal's dialog, a window of its own named as the application asked.
            dialog = wait_for("the portal's dialog",
                              lambda: [w for w in shown_windows("^Files$")], timeout=60)[0]
            assert app.find(app.application(), "Files", roles=("dialog",)) is None, \
                "the application's own dialog opened as well"
            subprocess.run(["xdotool", "windowfocus", "--sync", str(dialog)], check=True)
            time.sleep(1.0)
            key("ctrl+l")
            time.sleep(0.5)
            subprocess.run(["xdotool", "type", "--delay", "30", outbox + "/"], check=True)
            time.sleep(0.5)
            key("Return")
            time.sleep(1.5)
            key("ctrl+a")
            time.sleep(0.5)
            key("Return")
            app.wait_for_control("Selected Files (3)", roles=("label",), timeout=30)
            for name in names:
                app.wait_for_control(name, roles=("list item",))
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
