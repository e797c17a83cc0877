"""Requests while the window is not active reach the desktop's notifications: a real dunst on the
test's own session bus shows "… wants to send files to you" with the sender's address, its
Accept action answers the request as the dialog would (the sender gets 1 and the file arrives),
and its Reject action refuses the next one. A request whose sender gives up closes its
notification."""

import os
import subprocess
import sys

from desktop import App, Desktop, new_home, ports, wait_for
from notifications import Dunst, dunstctl


def main(app_binary, cli_binary):
    home = new_home()
    app_ports = ports()
    sender_env = dict(os.environ, HOME=os.path.join(home, "sender"),
                      SKIMLANE_TRANSFER_PORT=str(app_ports[0]))
    stored_folder = os.path.join(home, "Downloads", "ShareFiles")

    def send_and_wait_for_notification(name):
        source = os.path.join(home, name)
        with open(source, "wb") as file:
            file.write(os.urandom(50_000))
        sender = subprocess.Popen([cli_binary, "send", "--to", "127.0.0.1", source],
                                  env=sender_env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        wait_for("the request's notification",
                 lambda: dunstctl("count", "displayed").strip() == "1")
        return sender

    with Desktop(), Dunst(home) as dunst, App(app_binary, home, app_ports) as app:
        app.start()
        # Minimised: the request cannot be seen in the window.
        subprocess.run(["xdotool", "search", "--name", "Skimlane", "windowminimize"],
                       check=False, capture_output=True)
        for action, expected_exit, name in (("Accept", 0, "report.pdf"),
                                            ("Reject", 1, "refused.pdf")):
            sender = send_and_wait_for_notification(name)
            dunst.choose(action)
            assert sender.wait(timeout=30) == expected_exit, f"{action}: the sender heard otherwise"
            stored = os.path.exists(os.path.join(stored_folder, name))
            assert stored == (expected_exit == 0), f"{action}: the file is not as answered"
            # Answered, the notification left the screen for the history.
            history = wait_for("the notification in the history",
                               lambda: dunstctl("history").count("wants to send files to you") >=
                               (1 if action == "Accept" else 2) and dunstctl("history"))
            assert "127.0.0.1" in history, "the notification does not name the address"
            if action == "Accept":
                # The window is still not active: what arrived is told too.
                wait_for("the receive's notification",
                         lambda: dunstctl("count", "displayed").strip() == "1")
                subprocess.run(["dunstctl", "close-all"], check=True)
                wait_for("the receive in the history",
                         lambda: "File Received!" in dunstctl("history") and
                         name in dunstctl("history"))

        # A sender that gives up while the question is open: the notification goes with it.
        sender = send_and_wait_for_notification("given up.pdf")
        sender.kill()
        sender.wait(timeout=10)
        wait_for("the notification to close",
                 lambda: dunstctl("count", "displayed").strip() == "0")
        assert not os.path.exists(os.path.join(stored_folder, "given up.pdf"))
        app.stop()
    print("3 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
