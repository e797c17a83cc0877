"""Starting Skimlane again hands the files to the running copy: the second start ends at once
with 0, one process keeps the window, and the Send screen opens with the files, a folder as its
files. What cannot be sent (a folder with nothing in it, a missing file, a pipe, a device, a
file URL of another host) is refused by name; files named like Qt's own options arrive after
"--"; 6000 paths of 200 characters are all listed within 2 s; of 20 copies started at once
exactly one keeps running, with every copy's file."""

import os
import pyatspi
import subprocess
import sys
import time

from desktop import App, Desktop, new_home, ports, wait_for

# Started together on a busy machine, a copy may wait long for the first one to listen.
HAND_OVER_MS = "60000"
# The sanitized build reads and lists the files several times slower.
LIST_SECONDS = 10.0 if os.environ.get("SKIMLANE_SANITIZED") else 2.0


def second_start(app, *arguments, cwd=None):
    env = dict(app.environment(), SKIMLANE_HANDOVER_TIMEOUT_MS=HAND_OVER_MS)
    done = subprocess.run([app.binary, *arguments], cwd=cwd, env=env, timeout=90,
                          capture_output=True, text=True)
    assert done.returncode == 0, \
        f"the second start ended with {done.returncode}: {done.stdout}{done.stderr}"
    assert app.process.poll() is None, "the running copy ended"


def selected(count):
    return f"Selected Files ({count})"


def message_containing(app, *parts):
    """The snack bar's text, once it names every part (it shows for two seconds)."""
    def find():
        root = app.application()
        node = pyatspi.findDescendant(
            root, lambda n: n is not None and all(part in (n.name or "") for part in parts),
            breadth_first=True) if root else None
        return node.name if node is not None else None
    return wait_for(f"a message naming {parts}", find, timeout=10, interval=0.05)


def files_and_refusals(desktop, app, home):
    names = ["first page.txt", "second page.txt"]
    for name in names:
        with open(os.path.join(home, name), "w") as file:
            file.write(name)
    # A folder joins as its files, shown as one row; one with nothing to send is named.
    os.makedirs(os.path.join(home, "a folder"))
    with open(os.path.join(home, "a folder", "inside.txt"), "w") as file:
        file.write("inside")
    os.makedirs(os.path.join(home, "an empty folder"))
    os.mkfifo(os.path.join(home, "a pipe"))
    # Relative paths, from the second start's own working folder.
    second_start(app, *names, "a folder", "an empty folder", "gone.txt", "a pipe", "/dev/null",
                 "file://otherhost/share/report.pdf", cwd=home)
    for name in names + ["a folder"]:
        app.wait_for_control(name, roles=("label",))
    text = message_containing(app, "an empty folder", "gone.txt", "a pipe", "null",
                              "file://otherhost/share/report.pdf")
    desktop.keep_in_gallery("send-e2e-refused-files", app)
    assert "Folders without a file to send are left out: an empty folder" in text, text
    assert "Files not found: gone.txt" in text, text
    assert "not pipes, devices or sockets: a pipe, null" in text, text
    assert "another computer cannot be sent: file://otherhost/share/report.pdf" in text, text
    for refused in ("an empty folder", "gone.txt", "a pipe", "null", "report.pdf"):
        assert app.find(app.application(), refused, roles=("label",)) is None, \
            f"{refused} joined the files"
    app.wait_for_control(selected(len(names) + 1))
    return len(names) + 1


def names_like_qt_options(app, home, listed):
    """With the Send screen open the files join it; after "--" Qt takes none as its option."""
    odd = ["-reverse", "-platform", "X"]
    for name in odd:
        with open(os.path.join(home, name), "w") as file:
            file.write(name)
    second_start(app, "--", *odd, cwd=home)
    for name in odd:
        app.wait_for_control(name, roles=("label",))
    app.wait_for_control(selected(listed + len(odd)))
    return listed + len(odd)


def many_long_paths(app, home, listed):
    folder = os.path.join(home, "many")
    os.makedirs(folder)
    paths = []
    for index in range(6000):
        stem = f"{folder}/{index:05d}-"
        path = stem + "x" * (200 - len(stem) - 4) + ".txt"
        assert len(path) == 200
        with open(path, "w") as file:
            file.write("x")
        paths.append(path)
    started = time.monotonic()
    second_start(app, *paths)
    handed_over = time.monotonic() - started
    app.wait_for_control(selected(listed + len(paths)), timeout=60)
    took = time.monotonic() - started
    print(f"6000 paths of 200 characters handed over after {handed_over:.2f} s")
    print(f"6000 paths of 200 characters listed after {took:.2f} s")
    assert took < LIST_SECONDS, f"6000 paths took {took:.2f} s to be listed"


def started_together(app_binary):
    home = new_home()
    app = App(app_binary, home, ports())
    env = dict(app.environment(), SKIMLANE_HANDOVER_TIMEOUT_MS=HAND_OVER_MS)
    copies = []
    for index in range(20):
        path = os.path.join(home, f"copy {index:02d}.txt")
        with open(path, "w") as file:
            file.write(path)
        copies.append(subprocess.Popen([app_binary, path], env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE))
    try:
        wait_for("all copies but one to end",
                 lambda: sum(copy.poll() is not None for copy in copies) >= 19, timeout=120)
        time.sleep(1.0)
        running = [copy for copy in copies if copy.poll() is None]
        ended = [copy for copy in copies if copy.poll() is not None]
        assert len(running) == 1, f"{len(running)} copies keep running"
        for copy in ended:
            assert copy.returncode == 0, \
                f"a copy ended with {copy.returncode}: {copy.stderr.read().decode()}"
        app.process = running[0]
        app.wait_for_control(selected(20), timeout=60)
    finally:
        for copy in copies:
            if copy.poll() is None:
                copy.terminate()
                copy.wait(timeout=10)


def main(app_binary, cli_binary):
    home = new_home()
    with Desktop() as desktop, App(app_binary, home, ports()) as app:
        app.start()
        listed = files_and_refusals(desktop, app, home)
        listed = names_like_qt_options(app, home, listed)
        many_long_paths(app, home, listed)
        app.stop()
        started_together(app_binary)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
