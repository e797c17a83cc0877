"""The Home screen end to end: a sender on loopback gets the dialog, a click on "Accept"
stores the file and the list shows it; the always-accept switch survives a restart."""

import filecmp
import os
import subprocess
import sys

from desktop import App, Desktop, new_home, ports, wait_for


def main(app_binary, cli_binary):
    home = new_home()
    app_ports = ports()
    source = os.path.join(home, "holiday photo.jpg")
    with open(source, "wb") as file:
        file.write(os.urandom(200_000))

    with Desktop() as desktop, App(app_binary, home, app_ports) as app:
        app.start()
        sender_env = dict(os.environ, HOME=os.path.join(home, "sender"),
                          SKIMLANE_TRANSFER_PORT=str(app_ports[0]))
        sender = subprocess.Popen([cli_binary, "send", "--to", "127.0.0.1", source],
                                  env=sender_env, stdout=subprocess.DEVNULL)

        app.accept_request(desktop)
        assert sender.wait(timeout=30) == 0, "the sender did not finish"
        stored = os.path.join(home, "Downloads", "ShareFiles", "holiday photo.jpg")
        assert filecmp.cmp(source, stored, shallow=False), "the stored file differs"

        # The Receive screen opened on the answer and ends on its result; back on the Home screen
        # the new file is listed.
        app.wait_for_control("File Received!", roles=("label", "panel"))
        app.click(desktop, "Back", roles=("push button",))
        # The page stack takes no input until the Receive screen has left.
        app.wait_until_gone("File Received!", roles=("label", "panel"))
        app.wait_for_control("holiday photo.jpg", roles=("list item",))
        desktop.keep_in_gallery("home-e2e-received", app)

        switch = ("Always Accept Transfers", ("check box",))

        def switch_is_on():
            return app.is_checked(app.wait_for_control(*switch))

        assert not switch_is_on()
        app.click(desktop, *switch)
        wait_for("the switch to turn on", switch_is_on)
        app.stop()

        app.start()
        wait_for("the stored switch", switch_is_on)
        app.stop()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
