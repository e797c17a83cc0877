"""Forged devices cannot hide a real one, end to end across four test hosts: the window's Send
screen on host 1; host 2 floods the network with presence announcements from 500 forged source
addresses, 20 names each, 2000 a second; a real `skimlane-cli receive` starts on host 3 during
the flood and is listed, and stays listed while the flood goes on; host 4 announces the same
name for a while and falls silent, and its loss leaves the real device's row alone. With more
than one device listed, none is chosen by itself. Read through the accessibility tree; the
time to the listing and to read the whole tree (during the flood, and with 256 steady devices
announcing) are printed."""

import os
import subprocess
import sys
import time

import pyatspi

from desktop import App, Desktop, new_home, wait_for
from test_hosts import SKIPPED, TestHosts, skip_reason

FORGED_ADDRESSES = [f"10.214.{i // 250}.{i % 250 + 1}" for i in range(500)]

# Announcements from every address given, spread evenly over each second, each address going
# through its names in turn.
FLOOD = r"""
import socket, sys, time
per_second, seconds, names = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
addresses = sys.argv[4:]
sockets = []
for address in addresses:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind((address, 0))
    sockets.append(s)
start = time.monotonic()
sent = 0
while time.monotonic() - start < seconds:
    due = int((time.monotonic() - start) * per_second)
    while sent < due:
        index = sent % len(addresses)
        name = f"forged{sent // len(addresses) % names}"
        sockets[index].sendto(f"Lumenrift:{name}:{addresses[index]}".encode(),
                              ("255.255.255.255", 8889))
        sent += 1
    time.sleep(0.002)
print("sent", sent, flush=True)
"""

# One name announced once a second from the host's own address for a while.
LOOKALIKE = r"""
import socket, sys, time
name, address, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
for _ in range(seconds):
    s.sendto(f"Lumenrift:{name}:{address}".encode(), ("255.255.255.255", 8889))
    time.sleep(1)
"""


def add_addresses(hosts, host, addresses):
    batch = "".join(f"addr add {address}/16 dev eth0\n" for address in addresses)
    subprocess.run(["ip", "-n", hosts.namespace(host), "-batch", "-"], input=batch, text=True,
                   check=True, capture_output=True)


def rows(app, name):
    # Rows come and go under the flood: a walk that meets one going is walked again.
    for _ in range(20):
        try:
            return app.find_all(app.application(), name, ("check box",))
        except (TypeError, AttributeError):
            time.sleep(0.05)
    raise AssertionError(f"the tree never held still long enough to find {name!r}")


def row_shown(app, address):
    """Whether a device row telling address (its description) shows."""
    def matches(node):
        try:
            return (node is not None and node.getRoleName() == "check box"
                    and node.description == address
                    and node.getState().contains(pyatspi.STATE_SHOWING))
        except Exception:  # gone while the tree was read
            return False
    for _ in range(20):
        try:
            return pyatspi.findDescendant(app.application(), matches) is not None
        except (TypeError, AttributeError):
            time.sleep(0.05)
    return False


def in_the_list(app, address):
    """Whether a row for address is listed: the list makes rows only for what is in view, so
    the wheel takes it through from the top."""
    if row_shown(app, address):
        return True
    listing = app.find(app.application(), "Scan Devices", ("list",))
    if listing is None:
        return False
    box = listing.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", "30", "4"],
                   check=True)
    for _ in range(40):
        if row_shown(app, address):
            return True
        subprocess.run(["xdotool", "click", "--repeat", "2", "5"], check=True)
        time.sleep(0.05)
    return row_shown(app, address)


def tree_size(node):
    count = 1
    try:
        for index in range(node.childCount):
            count += tree_size(node.getChildAtIndex(index))
    except Exception:  # gone while the tree was read
        pass
    return count


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED

    home = new_home()
    with TestHosts(4) as hosts, Desktop() as desktop, \
            App(app_binary, home,
                on_host=lambda argv: hosts.command(1, argv, "Window Host")) as app:
        add_addresses(hosts, 2, FORGED_ADDRESSES)
        app.start()
        app.click(desktop, "Send Files", roles=("push button",))
        app.wait_for_control("Scan Devices", roles=("label", "panel"))

        flood = subprocess.Popen(
            hosts.command(2, ["/usr/bin/python3", "-c", FLOOD, "2000", "120", "20",
                              *FORGED_ADDRESSES]),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        receiver = None
        lookalike = None
        try:
            time.sleep(3)  # the flood fills whatever it can
            lookalike = subprocess.Popen(
                hosts.command(4, ["/usr/bin/python3", "-c", LOOKALIKE, "real_one",
                                  hosts.address(4), "3"]))
            started = time.monotonic()
            receiver = subprocess.Popen(
                hosts.command(3, [cli_binary, "receive", "--yes", "--dir",
                                  os.path.join(home, "in")], "real one"),
                env=dict(os.environ, HOME=os.path.join(home, "receiver")),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            real = hosts.address(3)
            wait_for("the real receiver to be listed", lambda: in_the_list(app, real),
                     timeout=20, interval=0.1)
            print(f"real receiver listed {time.monotonic() - started:.1f} s after it started",
                  flush=True)
            # More than one device is listed: none is chosen for the user.
            for row in rows(app, "real one"):
                assert not app.is_checked(row), "a device was chosen by itself"

            # The lookalike falls silent and is lost; the real device stays, through the flood.
            end = time.monotonic() + 8
            while time.monotonic() < end:
                assert in_the_list(app, real), "the real receiver left the list"
                time.sleep(0.5)
            assert not in_the_list(app, hosts.address(4)), "the lookalike was not lost"
            assert in_the_list(app, real), "the real receiver left the list"
            assert flood.poll() is None, "the flood ended too early"

            reading = time.monotonic()
            size = tree_size(app.application())
            print(f"accessibility tree: {size} objects read in "
                  f"{time.monotonic() - reading:.2f} s during the flood", flush=True)
            desktop.keep_in_gallery("send-e2e-flood", app)

            # 256 steady devices instead: the list makes rows only for what is in view.
            flood.terminate()
            flood.wait(timeout=10)
            flood = subprocess.Popen(
                hosts.command(2, ["/usr/bin/python3", "-c", FLOOD, "256", "15", "1",
                                  *FORGED_ADDRESSES[:256]]),
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            time.sleep(6)
            reading = time.monotonic()
            size = tree_size(app.application())
            print(f"accessibility tree: {size} objects read in "
                  f"{time.monotonic() - reading:.2f} s with 256 steady devices announcing",
                  flush=True)
            assert in_the_list(app, hosts.address(3)), "the real receiver left the list"
        finally:
            for process in (flood, receiver, lookalike):
                if process is not None and process.poll() is None:
                    process.terminate()
                    process.wait(timeout=10)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
