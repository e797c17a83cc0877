"""The window under a window manager whose work area leaves a panel free, at 1x and at 2x.

At 1280x800: the first window's frame (title bar included) stays inside the work area; maximised
and full-screen states, set through the window manager as its buttons and keys do, are kept and
come back at the next start. On a 1920x1080 screen at twice the scale, asked for in each of the
three ways a desktop does (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Xft.dpi 192), the window
and its frame fit the work area, and the Send screen's main button shows whole inside the window.

Qt 6.4's accessibility bridge gives a scaled window's extents in its own units rather than the
screen's pixels (half of them at 2x): a screen reader's review and clicks by the bus land beside
the controls. The test holds that figure, so that it tells when Qt places them right."""

import configparser
import os
import subprocess
import sys

from desktop import (App, Desktop, WindowManager, frame_box, inside, new_home, ports,
                     set_window_state, shown_windows, wait_for, window_states, work_area)

TITLE = "Skimlane : Fast Files Share"
SCREEN = (1920, 1080)


def the_window():
    return wait_for("the window on screen", lambda: shown_windows(TITLE))[0]


def stored(home, key):
    config = configparser.RawConfigParser()
    config.read(os.path.join(home, ".config", "Skimlane", "Skimlane.ini"))
    return config.get("General", key, fallback="")


def extents(node):
    box = node.queryComponent().getExtents(0)  # DESKTOP_COORDS
    return box.x, box.y, box.width, box.height


def client_box(window_id):
    info = subprocess.run(["xwininfo", "-id", str(window_id)], capture_output=True, text=True,
                          check=True).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


def states_kept(app_binary):
    home = new_home()
    with App(app_binary, home, ports()) as app:
        app.start()
        window = the_window()
        area = work_area()
        assert area == (0, 40, SCREEN[0], SCREEN[1] - 40), f"work area {area}"
        # Framed by the window manager (a title bar above the window), then fitted.
        wait_for("the frame", lambda: frame_box(window)[3] > client_box(window)[3])
        frame = wait_for("the frame inside the work area",
                         lambda: inside(frame_box(window), area) and frame_box(window), timeout=5)
        assert inside(frame, area), f"the first frame {frame} leaves the work area {area}"
        # The title bar is there: the frame is taller than the window.
        assert frame[3] > client_box(window)[3], f"no frame around the window: {frame}"

        set_window_state(window, True, "MAXIMIZED_VERT", "MAXIMIZED_HORZ")
        wait_for("the maximised state to be kept",
                 lambda: stored(home, "window_maximized") == "true")
        app.stop()

        app.start()
        window = the_window()
        wait_for("the window maximised again",
                 lambda: {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= window_states(window))
        maximised = frame_box(window)
        assert inside(maximised, area) and maximised[2] == area[2], f"maximised: {maximised}"
        set_window_state(window, False, "MAXIMIZED_VERT", "MAXIMIZED_HORZ")
        wait_for("the normal state to be kept",
                 lambda: stored(home, "window_maximized") == "false")
        set_window_state(window, True, "FULLSCREEN")
        wait_for("the full-screen state to be kept",
                 lambda: stored(home, "window_full_screen") == "true")
        app.stop()

        app.start()
        window = the_window()
        wait_for("the window full screen again", lambda: "FULLSCREEN" in window_states(window))
        wait_for("the whole screen", lambda: client_box(window) == (0, 0, *SCREEN))


def twice_the_scale(desktop, app_binary, how, env):
    """One start at 2x, asked for in the way how names."""
    home = new_home()
    with App(app_binary, home, ports(), extra_env=env) as app:
        app.start()
        window = the_window()
        area = work_area()
        wait_for("the frame", lambda: frame_box(window)[3] > client_box(window)[3])
        try:
            wait_for("the frame inside the work area", lambda: inside(frame_box(window), area),
                     timeout=5)
        except AssertionError:
            raise AssertionError(f"{how}: the frame {frame_box(window)} leaves the work area {area}")
        client = client_box(window)
        assert client[2] >= 2 * 360, f"{how}: the window is {client}, not at twice the scale"

        window_box = app.window_box()
        # Where Qt 6.4's bridge puts the window: in the window's own units, half the screen's.
        assert window_box == tuple(value // 2 for value in client), \
            f"{how}: the bus places the window at {window_box}, X at {client}"
        app.bus_scale = 2
        app.click(desktop, "Send Files", roles=("push button",))
        button = extents(app.wait_for_control("Start Share (0 files)", roles=("push button",)))
        drawn = tuple(value * 2 for value in button)
        assert inside(drawn, client) and drawn[3] >= 2 * 40, \
            f"{how}: the main button {drawn} is not whole inside the window {client}"
        if how == "QT_SCALE_FACTOR":
            desktop.keep_in_gallery("window-2x-send", app)
    return client


def main(app_binary, cli_binary):
    with Desktop(SCREEN) as desktop, WindowManager(top=40):
        states_kept(app_binary)
        twice_the_scale(desktop, app_binary, "QT_SCALE_FACTOR", {"QT_SCALE_FACTOR": "2"})
        twice_the_scale(desktop, app_binary, "QT_SCREEN_SCALE_FACTORS",
                        {"QT_SCREEN_SCALE_FACTORS": "2"})
        # What a desktop's font settings say to every X client.
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                        "RESOURCE_MANAGER", "Xft.dpi:\t192\n"], check=True)
        twice_the_scale(desktop, app_binary, "Xft.dpi", {})
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
