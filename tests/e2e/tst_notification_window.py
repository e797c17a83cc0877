"""Requests while the window is not active reach the desktop's notifications: a real dunst on the
test's own session bus shows "… wants to send files to you", its Accept action answers the
request (the sender gets 1 and the file arrives), and its Reject action refuses the next one."""

import os
import subprocess
import sys
import time

from desktop import App, Desktop, new_home, ports, wait_for


def dunstctl(*arguments):
    return subprocess.run(["dunstctl", *arguments], capture_output=True, text=True,
                          check=False).stdout


def start_dunst(home, pick):
    """dunst picks an action through its dmenu command: a script that chooses the line that
    names the action, as a person would in the menu."""
    picker = os.path.join(home, "pick.sh")
    with open(picker, "w") as file:
        file.write(f"#!/bin/sh\nexec grep -m1 '{pick}'\n")
    os.chmod(picker, 0o755)
    config = os.path.join(home, "dunstrc")
    with open(config, "w") as file:
        file.write(f"[global]\ndmenu = {picker}\n")
    daemon = subprocess.Popen(["dunst", "-config", config], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    # Asked before it owns its name, the bus would start another dunst of its own.
    wait_for("dunst on the bus", lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
         "string:org.freedesktop.Notifications"],
        capture_output=True, text=True, check=False).stdout.strip().endswith("true"))
    return daemon


def request_through_notification(app_binary, cli_binary, pick, expected_exit):
    home = new_home()
    app_ports = ports()
    source = os.path.join(home, "report.pdf")
    with open(source, "wb") as file:
        file.write(os.urandom(50_000))
    daemon = start_dunst(home, pick)
    try:
        with App(app_binary, home, app_ports) as app:
            app.start()
            # Minimised: the request cannot be seen in the window.
            subprocess.run(["xdotool", "search", "--name", "Skimlane", "windowminimize"],
                           check=False, capture_output=True)
            sender_env = dict(os.environ, HOME=os.path.join(home, "sender"),
                              SKIMLANE_TRANSFER_PORT=str(app_ports[0]))
            sender = subprocess.Popen([cli_binary, "send", "--to", "127.0.0.1", source],
                                      env=sender_env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            wait_for("the notification", lambda: dunstctl("count", "displayed").strip() == "1")
            subprocess.run(["dunstctl", "context"], check=True)
            assert sender.wait(timeout=30) == expected_exit, "the sender heard another answer"
            stored = os.path.join(home, "Downloads", "ShareFiles", "report.pdf")
            assert os.path.exists(stored) == (expected_exit == 0), "the file is not as answered"
            history = wait_for("the notification in the history",
                               lambda: "wants to send files to you" in dunstctl("history") and
                               dunstctl("history"))
            assert "127.0.0.1" in history, "the notification does not name the address"
            app.stop()
    finally:
        daemon.terminate()
        daemon.wait(timeout=10)


def main(app_binary, cli_binary):
    with Desktop():
        request_through_notification(app_binary, cli_binary, "Accept", 0)
        request_through_notification(app_binary, cli_binary, "Reject", 1)
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
