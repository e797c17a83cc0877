"""The Receive screen end to end across two test hosts: the window on one host receives a batch
of three from skimlane-cli send on the other; one click on "Accept", through the accessibility
tree, takes the whole batch, the screen ends on its result card with three rows, and the files
arrive byte-identical. With SKIMLANE_GALLERY_DIR set, the result is kept as a picture there."""

import filecmp
import os
import subprocess
import sys
import threading

from desktop import App, Desktop, new_home, random_files, wait_for
from test_hosts import SKIPPED, TestHosts, skip_reason


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED

    home = new_home()
    outbox = os.path.join(home, "outbox")
    names = random_files(outbox, {"holiday photo.jpg": 300_000, "notes.txt": 0,
                                  "song (live).mp3": 2_500_000})

    with TestHosts(2) as hosts, Desktop() as desktop, \
            App(app_binary, home,
                on_host=lambda argv: hosts.command(1, argv, "Window Host")) as app:
        app.start()
        app.click(desktop, "Receive Files", roles=("push button",))
        # The screen shows where it can be reached before anyone sends.
        app.wait_for_control(hosts.address(1), roles=("label", "panel"))

        sender_home = os.path.join(home, "sender")
        sender = subprocess.Popen(
            hosts.command(2, [cli_binary, "send", "--to", hosts.address(1),
                              *(os.path.join(outbox, name) for name in names)]),
            env=dict(os.environ, HOME=sender_home,
                     XDG_CONFIG_HOME=os.path.join(sender_home, ".config")),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

        said = []
        reader = threading.Thread(target=lambda: said.extend(sender.stdout), daemon=True)
        reader.start()
        # Each file of a batch is a request of its own, made once the one before is stored;
        # accepting the first answers the rest of the batch, so only the first asks.
        def sender_said(words):
            return lambda: any(line.startswith(words) for line in said) or \
                sender.poll() is not None

        for position, name in enumerate(names):
            wait_for(f"the request for {name}", sender_said(f"connecting {name} "))
            if position == 0:
                app.accept_request(desktop)
            wait_for(f"the sender to finish {name}", sender_said(f"completed {name} "),
                     timeout=30)
            if position > 0:
                assert not app.find(app.application(), "Connection Request", ("dialog",)), \
                    f"{name} was asked again"
        sender.wait(timeout=30)
        reader.join(timeout=10)
        output = "".join(said)
        assert sender.returncode == 0, f"the sender failed: {output}"

        app.wait_for_control("3 Files Received!", roles=("label",))
        for name in names:
            rows = app.find_all(app.application(), f"Open {name}", roles=("push button",))
            assert len(rows) == 1, f"{len(rows)} result rows show {name!r}"
            stored = os.path.join(home, "Downloads", "ShareFiles", name)
            assert filecmp.cmp(os.path.join(outbox, name), stored, shallow=False), \
                f"{name} differs"

        desktop.keep_in_gallery("receive-e2e-batch-of-three", app)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
