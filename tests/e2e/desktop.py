"""Drives the real skimlane window as a person would: an X display, the accessibility bus,
controls found by their accessible names and clicked with the real mouse.

Run inside a private network namespace and a D-Bus session of its own
(dbus-run-session), as the test suite does."""

import ctypes
import os
import random
import shutil
import socket
import subprocess
import tempfile
import time

import pyatspi


def free_port(kind):
    """A free port below the kernel's range for outgoing connections: a port from that range can
    be taken by another test's sender between this probe and the program's listen."""
    while True:
        port = random.randrange(20000, 32000)
        with socket.socket(socket.AF_INET, kind) as probe:
            try:
                probe.bind(("0.0.0.0", port))
            except OSError:
                continue
            return port


class EarlyExit(AssertionError):
    """A program the test still needed has ended."""


# The programs a test started and still needs: a wait fails at once when one of them ends,
# rather than running out its time.
_running = []


def check_running():
    for app in _running:
        app.check_running()


def wait_for(what, predicate, timeout=20.0, interval=0.2):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        check_running()
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    check_running()
    raise AssertionError(f"timed out waiting for {what}")


def _accepts_clients(display):
    return subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, check=False).returncode == 0


def _accessibility_bus_up():
    # Asked of the bus itself: a call to org.a11y.Bus before the launcher owns the name would
    # have D-Bus start a second launcher.
    answer = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
        capture_output=True, text=True, check=False).stdout
    return "boolean true" in answer


class Desktop:
    """An Xvfb display and the accessibility bus, for as long as the with-block lasts."""

    def __init__(self, size=(1280, 1000)):
        self.size = size

    def __enter__(self):
        self.display = self._start_xvfb()
        os.environ["DISPLAY"] = self.display
        # The number comes when the server listens; a program is started only once a client
        # of its own got through.
        wait_for(f"display {self.display} to accept a client",
                 lambda: _accepts_clients(self.display), timeout=30, interval=0.05)
        # The bus's socket is named after the display number in the launcher's runtime folder:
        # a shared one would let another run's bus on a reused number take this one's place.
        self._bus_folder = tempfile.mkdtemp(prefix="skimlane-a11y-")
        self._bus = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self._bus_folder),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the accessibility bus", _accessibility_bus_up, timeout=30, interval=0.05)
        return self

    def _start_xvfb(self):
        """A display at a random number: runs in other network namespaces (other suites, test
        hosts) see the lock files but not each other's abstract sockets, and a display number
        taken twice loses its socket file when the other server ends. Xvfb writes the number
        once it accepts clients. Without -noreset it resets each time its last client leaves
        (the bus launcher, a probe) and drops a client that connects meanwhile."""
        for _ in range(20):
            number = random.randrange(100, 30000)
            if os.path.exists(f"/tmp/.X{number}-lock") or \
                    os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            read_end, write_end = os.pipe()
            self._xvfb = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                 "{}x{}x24".format(*self.size), "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as numbers:
                shown = numbers.readline().strip()
            if shown:
                return f":{shown}"
            self._xvfb.wait(timeout=10)
        raise RuntimeError("Xvfb did not start")

    def __exit__(self, *exc):
        for process in (self._bus, self._xvfb):
            process.terminate()
            process.wait(timeout=10)
        shutil.rmtree(self._bus_folder, ignore_errors=True)

    def click_at(self, x, y):
        # No --sync: it waits for the pointer to move, which it never does when it already
        # stands there (the next dialog's button at the same place). The server takes the
        # move and the click in order anyway.
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"],
                       check=True, env=os.environ)

    def screenshot(self, path, box=None):
        """The whole display, or the part of it in box (x, y, width, height)."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*box)] if box else []
        subprocess.run(["import", "-display", self.display, "-window", "root", *crop, path],
                       check=True)

    def keep_in_gallery(self, name, app):
        """The app's window as name.png in SKIMLANE_GALLERY_DIR, when that is set."""
        gallery = os.environ.get("SKIMLANE_GALLERY_DIR")
        if gallery:
            os.makedirs(gallery, exist_ok=True)
            self.screenshot(os.path.join(gallery, f"{name}.png"), app.window_box())


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _client_message(window_id, message_type, data, to_root=False):
    """Sends a 32-bit ClientMessage about the window, to the window itself or, as EWMH asks for
    state changes, to the root window for the window manager."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    if not display:
        raise RuntimeError("cannot open the display")
    try:
        event = _Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window_id
        event.xclient.message_type = x11.XInternAtom(display, message_type.encode(), 0)
        event.xclient.format = 32
        for index, value in enumerate(data):
            event.xclient.data[index] = x11.XInternAtom(display, value.encode(), 0) \
                if isinstance(value, str) else value
        target = x11.XDefaultRootWindow(display) if to_root else window_id
        # SubstructureRedirect | SubstructureNotify for the window manager.
        mask = (1 << 20) | (1 << 19) if to_root else 0
        if not x11.XSendEvent(display, target, 0, mask, ctypes.byref(event)):
            raise RuntimeError(f"{message_type} was not sent")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def ask_window_to_close(window_id):
    """What a window manager's close button does: WM_DELETE_WINDOW to the window (no window
    manager runs here, and xdotool's windowclose destroys the window instead)."""
    _client_message(window_id, "WM_PROTOCOLS", ["WM_DELETE_WINDOW", 0])


def set_window_state(window_id, add, *states):
    """Asks the window manager to add or remove _NET_WM_STATE_* states (MAXIMIZED_VERT,
    FULLSCREEN...), as its title bar's buttons and keys do."""
    atoms = [f"_NET_WM_STATE_{state}" for state in states][:2]
    _client_message(window_id, "_NET_WM_STATE", [1 if add else 0, *atoms, *([0] * (2 - len(atoms))), 1],
                    to_root=True)


def window_states(window_id):
    """The window's _NET_WM_STATE, as the short names (MAXIMIZED_VERT, FULLSCREEN...)."""
    line = subprocess.run(["xprop", "-id", str(window_id), "_NET_WM_STATE"], capture_output=True,
                          text=True, check=False).stdout
    return {name.strip().replace("_NET_WM_STATE_", "") for name in line.partition("=")[2].split(",")
            if name.strip()}


def _cardinals(arguments, name):
    line = subprocess.run(["xprop", *arguments, name], capture_output=True, text=True,
                          check=False).stdout
    values = line.partition("=")[2]
    return [int(value) for value in values.replace(",", " ").split()] if values else []


def work_area():
    """The desktop's free area (x, y, width, height) as the window manager gives it."""
    return tuple(_cardinals(["-root"], "_NET_WORKAREA")[:4])


def frame_box(window_id):
    """Where the window's frame (its title bar and borders with it) stands on the screen."""
    info = subprocess.run(["xwininfo", "-id", str(window_id)], capture_output=True, text=True,
                          check=True).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    x, y = int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"])
    width, height = int(fields["Width"]), int(fields["Height"])
    left, right, top, bottom = (_cardinals(["-id", str(window_id)], "_NET_FRAME_EXTENTS")
                                or [0, 0, 0, 0])
    return x - left, y - top, width + left + right, height + top + bottom


def inside(box, area):
    x, y, width, height = box
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + width <= ax + aw and y + height <= ay + ah


class WindowManager:
    """Openbox on the display, with a panel's worth of the screen's top edge kept free (its
    margins make the work area smaller, as a panel's strut does)."""

    def __init__(self, top=40):
        self.top = top

    def __enter__(self):
        self._folder = tempfile.mkdtemp(prefix="skimlane-wm-")
        config = os.path.join(self._folder, "rc.xml")
        with open(config, "w") as rc:
            rc.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                     '<openbox_config xmlns="http://openbox.org/3.4/rc">'
                     f'<margins><top>{self.top}</top><bottom>0</bottom><left>0</left>'
                     '<right>0</right></margins></openbox_config>\n')
        self._process = subprocess.Popen(["openbox", "--config-file", config],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the window manager", lambda: len(work_area()) == 4 and work_area()[1] == self.top)
        return self

    def __exit__(self, *exc):
        self._process.terminate()
        self._process.wait(timeout=10)


def shown_windows(title):
    """The X windows with this title that are mapped (on screen), by id."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                           capture_output=True, text=True, check=False).stdout
    return [int(line) for line in found.split()]


def runtime_folder(home):
    folder = os.path.join(home, ".runtime")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    return folder


class App:
    """One run of the skimlane window with its own home folder."""

    def __init__(self, binary, home, ports=None, on_host=None, opener="/bin/true", extra_env=None):
        """ports: the transfer and discovery ports, else the standard ones; on_host: turns the
        command line into one that runs on a test host; opener: the program that opens files
        and folders; extra_env: more environment (a scale factor)."""
        self.binary = binary
        self.extra_env = dict(extra_env or {})
        # Screen pixels per unit of the extents the accessibility bus gives (Qt 6.4's bridge
        # gives a scaled window's in its own units).
        self.bus_scale = 1
        self.home = home
        self.ports = ports
        self.on_host = on_host or (lambda argv: argv)
        self.opener = opener
        self.process = None
        # Hidden, so that no file dialog or folder listing of the test sees it.
        self.log_path = os.path.join(home, ".skimlane-e2e.log")

    def environment(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            # One running copy per runtime folder: each test's copy is its own.
            "XDG_RUNTIME_DIR": runtime_folder(self.home),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "SKIMLANE_OPEN_COMMAND": self.opener,
        })
        env.update(self.extra_env)
        if self.ports:
            env["SKIMLANE_TRANSFER_PORT"] = str(self.ports[0])
            env["SKIMLANE_DISCOVERY_PORT"] = str(self.ports[1])
        return env

    def start(self, *arguments):
        # The program's own words go to a log, shown when a step fails.
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(self.on_host([self.binary, *arguments]),
                                            env=self.environment(), stdout=log,
                                            stderr=subprocess.STDOUT)
        _running.append(self)
        if "--hidden" in arguments:
            return None
        # A sanitized build on a busy machine can take long over its first frame.
        return wait_for("the skimlane window", self.window, timeout=90)

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def check_running(self):
        code = self.process.poll() if self.process is not None else None
        if code is not None:
            self.expect_exit()
            raise EarlyExit(f"skimlane ended early with {code}; its log:\n{self.log()[-20000:]}")

    def expect_exit(self):
        """From now on the program may end (Quit was chosen): waits no longer watch it."""
        if self in _running:
            _running.remove(self)

    def stop(self):
        self.expect_exit()
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)

    # Stopped before the display goes, also when a step fails.
    def __enter__(self):
        return self

    def __exit__(self, kind, *exc):
        # What the display showed when a step failed, for whoever reads the log.
        failure_shot = os.environ.get("SKIMLANE_E2E_FAILURE_SHOT")
        if kind is not None and failure_shot:
            subprocess.run(["import", "-window", "root", failure_shot], check=False)
        self.stop()
        if kind is not None and kind is not EarlyExit and self.process is not None:
            print(f"skimlane's log:\n{self.log()[-20000:]}", flush=True)

    def application(self):
        pyatspi.clearCache()
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def window(self):
        app = self.application()
        if app is None:
            return None
        return self.find(app, "Skimlane : Fast Files Share", roles=("frame", "window"))

    @staticmethod
    def matcher(name, roles):
        # What a person sees: pages and cards that are hidden stay in the tree, unshown.
        def matches(node):
            try:
                return (node is not None and node.name == name and
                        (roles is None or node.getRoleName() in roles) and
                        node.getState().contains(pyatspi.STATE_SHOWING))
            except Exception:  # gone while the tree was read
                return False
        return matches

    def find(self, root, name, roles=None):
        return pyatspi.findDescendant(root, self.matcher(name, roles), breadth_first=True) \
            if root else None

    def find_all(self, root, name, roles=None):
        return pyatspi.findAllDescendants(root, self.matcher(name, roles)) if root else []

    def wait_for_control(self, name, roles=None, timeout=20.0):
        return wait_for(f"'{name}'", lambda: self.find(self.application(), name, roles), timeout)

    def window_box(self):
        box = self.window().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def wait_until_gone(self, name, roles=None, timeout=20.0):
        wait_for(f"'{name}' to go", lambda: self.find(self.application(), name, roles) is None,
                 timeout)

    def click(self, desktop, name, roles=None, within=None, timeout=20.0):
        """Clicks the middle of a control once it stands still: a click while a page still
        slides in would land beside it, or be swallowed by the page stack's transition.
        within: the name and roles of a container (a dialog) to look in, found afresh each
        time: one that is closing may still show while the next opens."""
        last = None

        def settled():
            nonlocal last
            try:
                root = self.application()
                if within is not None:
                    root = self.find(root, *within)
                control = self.find(root, name, roles)
                box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS) \
                    if control is not None else None
            except Exception:  # the tree changed under the query
                box = None
            extents = (box.x, box.y, box.width, box.height) if box is not None else None
            stable = extents is not None and extents == last and extents[2] > 0
            last = extents
            return extents if stable else None

        x, y, width, height = wait_for(f"'{name}' to stand still", settled, timeout)
        desktop.click_at(int((x + width / 2) * self.bus_scale),
                         int((y + height / 2) * self.bus_scale))

    def accept_request(self, desktop):
        """Clicks Accept in the request dialog once it takes clicks: a new dialog's Accept ignores
        its first half second."""
        self.wait_for_control("Connection Request", roles=("dialog",))
        time.sleep(0.6)
        self.click(desktop, "Accept", roles=("push button",),
                   within=("Connection Request", ("dialog",)))

    @staticmethod
    def is_checked(accessible):
        return accessible.getState().contains(pyatspi.STATE_CHECKED)


def random_files(folder, sizes):
    """Files of random bytes in folder, by name and size; answers the names in order."""
    os.makedirs(folder, exist_ok=True)
    for name, size in sizes.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(os.urandom(size))
    return list(sizes)


def new_home():
    return tempfile.mkdtemp(prefix="skimlane-e2e-")


def ports():
    return free_port(socket.SOCK_STREAM), free_port(socket.SOCK_DGRAM)
