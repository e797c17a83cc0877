"""A real dunst on the test's own session bus, and its command-line client."""

import os
import subprocess

from desktop import wait_for


def dunstctl(*arguments):
    return subprocess.run(["dunstctl", *arguments], capture_output=True, text=True,
                          check=False).stdout


class Dunst:
    """A real dunst on the test's session bus. It picks an action through its dmenu command: here a script that chooses the line
    naming the action written in `choice`, as a person would in the menu."""

    def __init__(self, home):
        self.choice = os.path.join(home, "choice")
        picker = os.path.join(home, "pick.sh")
        with open(picker, "w") as file:
            file.write(f"#!/bin/sh\nexec grep -m1 \"$(cat '{self.choice}')\"\n")
        os.chmod(picker, 0o755)
        self.config = os.path.join(home, "dunstrc")
        with open(self.config, "w") as file:
            file.write(f"[global]\ndmenu = {picker}\n")

    def __enter__(self):
        self.process = subprocess.Popen(["dunst", "-config", self.config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Asked before it owns its name, the bus would start another dunst of its own.
        wait_for("dunst on the bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.freedesktop.Notifications"],
            capture_output=True, text=True, check=False).stdout.strip().endswith("true"))
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=10)

    def choose(self, action):
        with open(self.choice, "w") as file:
            file.write(action)
        subprocess.run(["dunstctl", "context"], check=True)
