"""Receiving in the background. With "Keep receiving when the window is closed" turned on in
the menu, closing the window hides it while the process and its server go on: a request comes
as a notification of the real dunst, whose Accept stores the file, and starting Skimlane again
shows the window. "Start when I log in" writes the session's autostart entry, which starts the
program hidden, and removes it. A start with --hidden shows no window but receives (into the
chosen folder), until a later start shows it. In a real tray (gtk-sni-tray-standalone, a StatusNotifierItem host) the
icon's click shows the window and its menu's Quit ends the program. The finished receive's
"Open Folder" opens the folder the file went to."""

import filecmp
import os
import subprocess
import sys
import time

import pyatspi

from desktop import App, Desktop, ask_window_to_close, new_home, ports, shown_windows, wait_for
from notifications import Dunst, dunstctl

TITLE = "Skimlane : Fast Files Share"
KEEP_RECEIVING = ("Keep receiving when the window is closed", ("check box",))
START_AT_LOGIN = ("Start when I log in", ("check box",))


def listening(port):
    """Whether a TCP server listens on port in this network namespace."""
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as lines:
            next(lines)
            for line in lines:
                fields = line.split()
                if int(fields[1].rsplit(":", 1)[1], 16) == port and fields[3] == "0A":
                    return True
    return False


def opened_record(home):
    return os.path.join(home, "opened.txt")


def recording_opener(home):
    """The program the app opens folders with (a real setting): it writes down what it got."""
    script = os.path.join(home, "open.sh")
    with open(script, "w") as file:
        file.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{opened_record(home)}'\n")
    os.chmod(script, 0o755)
    return script


def opened_paths(home):
    try:
        with open(opened_record(home)) as file:
            return file.read().splitlines()
    except FileNotFoundError:
        return []


def store_keep_receiving(home, folder=None):
    """As after "Start when I log in", which turns receiving in the background on; folder: the
    received-files folder chosen before."""
    settings = os.path.join(home, ".config", "Skimlane")
    os.makedirs(settings)
    with open(os.path.join(settings, "Skimlane.ini"), "w") as file:
        file.write("[General]\nkeep_receiving_in_background=true\n")
        if folder:
            file.write(f"received_files_folder={folder}\n")


class Tray:
    """A real tray: a bar at the top of the display that shows StatusNotifierItems and runs the
    watcher they register with."""

    def __enter__(self):
        self.process = subprocess.Popen(["gtk-sni-tray-standalone", "--watcher", "--size", "32"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the tray host", lambda: "true" in subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
             "--object-path", "/StatusNotifierWatcher", "--method",
             "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
             "IsStatusNotifierHostRegistered"],
            capture_output=True, text=True, check=False).stdout)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)

    def find(self, role, name=None):
        """The tray's shown control of this role (and name), as its extents."""
        pyatspi.clearCache()
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is None or app.get_process_id() != self.process.pid:
                    continue
                node = pyatspi.findDescendant(
                    app, lambda n: n.getRoleName() == role and (name is None or n.name == name)
                    and n.getState().contains(pyatspi.STATE_SHOWING))
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS) if node else None
            except Exception:  # the tree changed under the query
                continue
            if box is not None and box.width > 0:
                return box.x + box.width // 2, box.y + box.height // 2
        return None

    def click(self, role, name=None, button=1):
        x, y = wait_for(f"the tray's {name or role}", lambda: self.find(role, name))
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)],
                       check=True)


def receive_through_notification(cli_binary, home, port, dunst, name, folder=None):
    """A send from the command line, accepted in the notification; the file must arrive."""
    source = os.path.join(home, name)
    with open(source, "wb") as file:
        file.write(os.urandom(120_000))
    sender_env = dict(os.environ, HOME=os.path.join(home, "sender"),
                      SKIMLANE_TRANSFER_PORT=str(port))
    sender = subprocess.Popen([cli_binary, "send", "--to", "127.0.0.1", source], env=sender_env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("the request's notification",
             lambda: dunstctl("count", "displayed").strip() == "1")
    dunst.choose("Accept")
    assert sender.wait(timeout=30) == 0, f"{name}: the sender heard no success"
    stored = os.path.join(folder or os.path.join(home, "Downloads", "ShareFiles"), name)
    assert filecmp.cmp(source, stored, shallow=False), f"{name}: the stored file differs"
    # The window is hidden: what arrived is told too, and its "Open Folder" opens the folder.
    wait_for("the receive's notification", lambda: dunstctl("count", "displayed").strip() == "1")
    dunst.choose("Open Folder")
    wait_for("the folder opened", lambda: opened_paths(home) == [os.path.dirname(stored)])
    os.remove(opened_record(home))
    wait_for("the receive in the history",
             lambda: "File Received!" in dunstctl("history") and name in dunstctl("history"))


def start_again(app, *arguments):
    again = subprocess.run([app.binary, *arguments], env=app.environment(), timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    assert again.returncode == 0, f"the second start ended with {again.returncode}"
    assert app.process.poll() is None, "the running copy ended"


def check_autostart_entry(app, desktop):
    entry = os.path.join(app.home, ".config", "autostart", "skimlane.desktop")
    assert not os.path.exists(entry)
    app.click(desktop, *START_AT_LOGIN)
    wait_for("the autostart entry", lambda: os.path.exists(entry))
    with open(entry) as file:
        lines = file.read().splitlines()
    assert f"Exec={app.binary} --hidden" in lines, f"the entry runs otherwise: {lines}"
    validation = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True,
                                check=False)
    assert validation.returncode == 0 and "error" not in validation.stdout, validation.stdout
    wait_for("the switch to turn on",
             lambda: app.is_checked(app.wait_for_control(*START_AT_LOGIN)))
    app.click(desktop, *START_AT_LOGIN)
    wait_for("the entry to go", lambda: not os.path.exists(entry))
    wait_for("the switch to turn off",
             lambda: not app.is_checked(app.wait_for_control(*START_AT_LOGIN)))
    # Receiving in the background stays as it was chosen.
    assert app.is_checked(app.wait_for_control(*KEEP_RECEIVING))


def closed_window_keeps_receiving(desktop, app_binary, cli_binary):
    home = new_home()
    app_ports = ports()
    with Dunst(home) as dunst, \
            App(app_binary, home, app_ports, opener=recording_opener(home)) as app:
        app.start()
        app.click(desktop, "Menu", roles=("push button",))
        assert not app.is_checked(app.wait_for_control(*KEEP_RECEIVING))
        app.click(desktop, *KEEP_RECEIVING)
        wait_for("the switch to turn on",
                 lambda: app.is_checked(app.wait_for_control(*KEEP_RECEIVING)))
        check_autostart_entry(app, desktop)

        windows = shown_windows(TITLE)
        assert len(windows) == 1, f"windows shown: {windows}"
        ask_window_to_close(windows[0])
        wait_for("the window to go", lambda: not shown_windows(TITLE))
        time.sleep(1.0)
        assert app.process.poll() is None, "closing the window ended the program"

        receive_through_notification(cli_binary, home, app_ports[0], dunst, "report.pdf")

        start_again(app)
        wait_for("the window again", lambda: shown_windows(TITLE))
        # It opens on what happened meanwhile: the Receive screen with its result.
        app.wait_for_control("File Received!", roles=("label", "panel"))
        app.stop()


def hidden_start_receives(app_binary, cli_binary):
    home = new_home()
    app_ports = ports()
    chosen = os.path.join(home, "Chosen place")
    os.makedirs(chosen)
    store_keep_receiving(home, chosen)
    with Dunst(home) as dunst, \
            App(app_binary, home, app_ports, opener=recording_opener(home)) as app:
        # As the autostart entry starts it.
        app.start("--hidden")
        wait_for("the server", lambda: listening(app_ports[0]), timeout=30)
        assert not shown_windows(TITLE), "a hidden start showed its window"

        receive_through_notification(cli_binary, home, app_ports[0], dunst, "photo.jpg", chosen)
        # Another hidden start (a second log-in) leaves it hidden.
        start_again(app, "--hidden")
        time.sleep(1.0)
        assert not shown_windows(TITLE), "a hidden second start showed the window"

        start_again(app)
        wait_for("the window", lambda: shown_windows(TITLE))
        app.wait_for_control("File Received!", roles=("label", "panel"))
        app.stop()


def tray_shows_and_quits(app_binary):
    home = new_home()
    app_ports = ports()
    store_keep_receiving(home)
    with Tray() as tray, App(app_binary, home, app_ports) as app:
        app.start("--hidden")
        wait_for("the server", lambda: listening(app_ports[0]), timeout=30)
        # A click on the icon shows the window; closed, it hides again.
        tray.click("icon")
        windows = wait_for("the window", lambda: shown_windows(TITLE))
        ask_window_to_close(windows[0])
        wait_for("the window to go", lambda: not shown_windows(TITLE))

        tray.click("icon", button=3)
        tray.click("menu item", "Show Skimlane")
        windows = wait_for("the window again", lambda: shown_windows(TITLE))
        ask_window_to_close(windows[0])
        wait_for("the window to go", lambda: not shown_windows(TITLE))

        # Nothing runs: Quit ends the program at once, and its server with it.
        tray.click("icon", button=3)
        app.expect_exit()
        tray.click("menu item", "Quit")
        assert app.process.wait(timeout=20) == 0, "Quit did not end the program cleanly"
        assert not listening(app_ports[0]), "the server still listens"


def main(app_binary, cli_binary):
    # One display and accessibility bus for all: the accessibility library keeps its first bus.
    with Desktop() as desktop:
        closed_window_keeps_receiving(desktop, app_binary, cli_binary)
        hidden_start_receives(app_binary, cli_binary)
        tray_shows_and_quits(app_binary)
    print("3 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
