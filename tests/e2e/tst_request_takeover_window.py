"""A request cannot be taken over, end to end across three test hosts: the window on host 1, a
real sender on host 2, a hostile peer on host 3, read back through the accessibility tree.

- While the dialog asks about host 2's request, host 3 asks again and again under the same name:
  it is answered busy each time, the dialog still names host 2's address, a note tells once that
  someone else tried, and Accept stores host 2's file.
- A request that ends while its dialog shows takes the dialog along; a click at once on the new
  dialog's Accept (meant for the old one) accepts nothing.
- On the Receive screen, a stranger asking with another batch in the middle of a real batch of
  three changes neither the status line nor the result: "3 Files Received!" with three rows.
- Names of 5000 and 64 000 characters: the dialog shows a line or two of it, stays inside the
  window, and its address line and buttons are on screen.
- The chosen received-files folder is deleted: the next request still asks, says the folder is
  unusable, and "Use Default Folder" makes Accept store the file in the default folder; the
  deleted folder is not made again."""

import os
import subprocess
import sys
import threading
import time

import pyatspi

from desktop import App, Desktop, new_home, wait_for
from test_hosts import SKIPPED, TestHosts, skip_reason

# One request of the handshake form; after 01 the file, after anything else the end. With
# "repeat N" it asks N times, a new connection every 0.3 s. Prints each answer.
PEER = r"""
import socket, struct, sys, time
header, name, repeat, hold = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
for _ in range(repeat):
    with socket.create_connection(("10.213.7.1", 8888), timeout=60) as s:
        encoded = header.encode()
        s.sendall(struct.pack(">iii", 0x7FFFFFFF, 1, len(encoded)) + encoded)
        if hold:
            # Hangs up after this long, unanswered or not.
            s.settimeout(hold)
        try:
            answer = s.recv(1)
        except socket.timeout:
            print("gone", flush=True)
            continue
        print("answer", answer.hex(), flush=True)
        if answer == b"\x01":
            data = b"x" * 1000
            file_name = name.encode()
            s.sendall(struct.pack(">i", len(file_name)) + file_name +
                      struct.pack(">q", len(data)) + data)
            print("confirmed", s.recv(1).hex(), flush=True)
    time.sleep(0.3)
"""


class Peer:
    """PEER on a test host; what it printed is kept."""

    def __init__(self, hosts, host, header, name="file.txt", repeat=1, hold=0.0):
        self.said = []
        self.process = subprocess.Popen(
            hosts.command(host, ["/usr/bin/python3", "-c", PEER, header, name, str(repeat),
                                 str(hold)]),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.reader = threading.Thread(target=lambda: self.said.extend(self.process.stdout),
                                       daemon=True)
        self.reader.start()

    def answers(self):
        return [line.split()[1] for line in list(self.said) if line.startswith("answer")]

    def finish(self, timeout=30):
        code = self.process.wait(timeout=timeout)
        self.reader.join(timeout=10)
        return code

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)


def dialog(app):
    return app.find(app.application(), "Connection Request", ("dialog",))


def labels_in(node):
    found = []

    def visit(item):
        try:
            if item.getRoleName() == "label" and item.getState().contains(pyatspi.STATE_SHOWING):
                found.append(item)
            for index in range(item.childCount):
                visit(item.getChildAtIndex(index))
        except Exception:  # gone while the tree was read
            pass
    visit(node)
    return found


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def inside(box, outer):
    x, y, width, height = box
    ox, oy, owidth, oheight = outer
    return width > 0 and height > 0 and x >= ox and y >= oy and \
        x + width <= ox + owidth and y + height <= oy + oheight


def takeover_is_refused(app, desktop, hosts, home):
    real = Peer(hosts, 2, "alice", "real.txt")
    app.wait_for_control("Connection Request", roles=("dialog",))
    app.wait_for_control("10.213.7.2 · 1 file", roles=("label",))
    hostile = Peer(hosts, 3, "alice", "forged.txt", repeat=5)
    # A note (for two seconds) tells that someone else tried.
    app.wait_for_control("alice (10.213.7.3) also tried to send files and was told you are busy.",
                         timeout=10)
    assert hostile.finish() == 0, hostile.said
    assert hostile.answers() == ["03"] * 5, hostile.said
    # Still the first request's dialog.
    app.wait_for_control("10.213.7.2 · 1 file", roles=("label",))
    assert app.find(app.application(), "10.213.7.3 · 1 file", ("label",)) is None
    assert real.answers() == [], real.said
    app.accept_request(desktop)
    assert real.finish() == 0 and real.answers() == ["01"], real.said
    assert os.path.isfile(os.path.join(home, "chosen", "real.txt"))
    assert not os.path.exists(os.path.join(home, "chosen", "forged.txt"))
    app.wait_for_control("File Received!", roles=("label", "panel"))
    app.click(desktop, "Back", roles=("push button",))
    app.wait_until_gone("File Received!", roles=("label", "panel"))


def click_meant_for_the_old_dialog(app, desktop, hosts):
    first = Peer(hosts, 2, "first", hold=3.0)
    app.wait_for_control("Connection Request", roles=("dialog",))
    accept = app.find(dialog(app), "Accept", ("push button",))
    x, y, width, height = extents(accept)
    old = dialog(app)
    # The first sender hangs up; the next asks right after.
    assert first.finish() == 0 and first.said == ["gone\n"], first.said
    stranger = Peer(hosts, 3, "stranger", "stranger.txt")
    wait_for("the old dialog to go", lambda: dialog(app) is None or dialog(app) != old,
             timeout=10, interval=0.02)
    wait_for("the new dialog", lambda: app.find(dialog(app), "stranger wants to send files to "
                                                "you. Do you want to accept?", ("label",)),
             timeout=10, interval=0.02)
    desktop.click_at(x + width // 2, y + height // 2)
    time.sleep(1.0)
    assert stranger.answers() == [], stranger.said
    assert dialog(app) is not None, "the click closed the new dialog"
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    assert stranger.finish() == 0 and stranger.answers() == ["02"], stranger.said
    app.wait_until_gone("Connection Request", roles=("dialog",))


def stranger_in_a_batch(app, desktop, hosts, home, cli_binary):
    app.click(desktop, "Receive Files", roles=("push button",))
    app.wait_for_control("How to receive files:", roles=("label", "panel"))
    outbox = os.path.join(home, "outbox")
    os.makedirs(outbox, exist_ok=True)
    names = ["one.bin", "two.bin", "three.bin"]
    for index, name in enumerate(names):
        with open(os.path.join(outbox, name), "wb") as file:
            file.write(os.urandom(3_000_000 + index))
    # The batch's connections are slowed, so that the stranger comes while it runs.
    subprocess.run(hosts.command(2, ["tc", "qdisc", "add", "dev", "eth0", "root", "tbf", "rate",
                                     "8mbit", "burst", "32kbit", "latency", "400ms"]), check=True)
    sender = subprocess.Popen(
        hosts.command(2, [cli_binary, "send", "--to", "10.213.7.1"] +
                      [os.path.join(outbox, name) for name in names], "batch host"),
        env=dict(os.environ, HOME=os.path.join(home, "batch sender")),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app.accept_request(desktop)
        # Between two files the receiver is free: a stranger asking then is asked about (and
        # gives up after a second) while the batch goes on.
        stranger = Peer(hosts, 3, "stranger|B:other|C:99|I:1", "x.txt", repeat=12, hold=1.0)
        seen = set()

        def status_lines():
            window = app.window()
            for label in labels_in(window) if window else []:
                try:
                    if label.name.startswith("Receiving file") or \
                            label.name.startswith("Sender connected"):
                        seen.add(label.name)
                except Exception:
                    pass
            return sender.poll() is not None
        wait_for("the batch to end", status_lines, timeout=60, interval=0.1)
        assert sender.returncode == 0, "the batch failed"
        assert stranger.finish() == 0 and "01" not in stranger.answers() and \
            "03" in stranger.answers(), stranger.said
        assert not any("99" in line for line in seen), seen
        app.wait_for_control("3 Files Received!", roles=("label",))
        for name in names:
            app.wait_for_control(f"Open {name}", roles=("push button",))
    finally:
        subprocess.run(hosts.command(2, ["tc", "qdisc", "del", "dev", "eth0", "root"]),
                       check=False)
        if sender.poll() is None:
            sender.kill()
            sender.wait(timeout=10)
    app.click(desktop, "Back", roles=("push button",))
    app.wait_until_gone("3 Files Received!", roles=("label",))


def long_names_stay_in_the_window(app, desktop, hosts):
    for length in (5000, 64000):
        name = ("verylongname " * (length // 13 + 1))[:length]
        peer = Peer(hosts, 3, name, "long.txt", hold=20.0)
        app.wait_for_control("Connection Request", roles=("dialog",), timeout=30)
        window_box = app.window_box()
        asking = dialog(app)
        assert inside(extents(asking), window_box), (extents(asking), window_box)
        details = app.wait_for_control("10.213.7.3 · 1 file", roles=("label",))
        assert inside(extents(details), window_box), extents(details)
        for button in ("Reject", "Accept"):
            control = app.find(asking, button, ("push button",))
            assert control is not None and inside(extents(control), window_box), button
        message = [label for label in labels_in(asking) if "wants to send files" in label.name]
        assert message and len(message[0].name) < 200, [label.name[:80] for label in message]
        # The whole name is there for the screen reader.
        assert message[0].description.startswith("verylongname verylongname"), \
            message[0].description[:80]
        assert len(message[0].description) == length, len(message[0].description)
        if length == 64000:
            desktop.keep_in_gallery("home-e2e-request-64k-name", app)
        app.click(desktop, "Reject", roles=("push button",),
                  within=("Connection Request", ("dialog",)))
        app.wait_until_gone("Connection Request", roles=("dialog",))
        assert peer.finish() == 0 and peer.answers() == ["02"], peer.said[:3]


def unusable_folder_asks_for_another(app, desktop, hosts, home):
    chosen = os.path.join(home, "chosen")
    subprocess.run(["rm", "-rf", chosen], check=True)
    peer = Peer(hosts, 2, "carol", "late.txt")
    app.wait_for_control("Connection Request", roles=("dialog",))
    problem = wait_for("the folder's problem", lambda: [
        label for label in labels_in(dialog(app) or app.application())
        if label.name.startswith("Files cannot be stored in the received files folder")])
    assert chosen in problem[0].name, problem[0].name
    desktop.keep_in_gallery("home-e2e-request-folder-unusable", app)
    app.click(desktop, "Use Default Folder", roles=("push button",),
              within=("Connection Request", ("dialog",)))
    wait_for("the problem to go", lambda: not [
        label for label in labels_in(dialog(app) or app.application())
        if label.name.startswith("Files cannot be stored")])
    app.click(desktop, "Accept", roles=("push button",),
              within=("Connection Request", ("dialog",)))
    assert peer.finish() == 0 and peer.answers() == ["01"], peer.said
    assert os.path.isfile(os.path.join(home, "Downloads", "ShareFiles", "late.txt"))
    assert not os.path.exists(chosen), "the deleted folder was made again"


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED

    home = new_home()
    chosen = os.path.join(home, "chosen")
    os.makedirs(chosen)
    config = os.path.join(home, ".config", "Skimlane")
    os.makedirs(config)
    with open(os.path.join(config, "Skimlane.ini"), "w") as settings:
        settings.write(f"[General]\nreceived_files_folder={chosen}\n")
    with TestHosts(3) as hosts, Desktop() as desktop, \
            App(app_binary, home,
                on_host=lambda argv: hosts.command(1, argv, "Window Host")) as app:
        app.start()
        takeover_is_refused(app, desktop, hosts, home)
        click_meant_for_the_old_dialog(app, desktop, hosts)
        long_names_stay_in_the_window(app, desktop, hosts)
        stranger_in_a_batch(app, desktop, hosts, home, cli_binary)
        unusable_folder_asks_for_another(app, desktop, hosts, home)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
