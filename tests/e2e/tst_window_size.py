"""The window on a 1280x800 screen: it opens no taller than the screen, phone-like wide, with the
Send screen's main button on screen; a size and place given to it come back at the next start,
and a stored size larger than the screen is fitted to it."""

import configparser
import os
import subprocess
import sys

from desktop import App, Desktop, new_home, ports, wait_for

SCREEN = (1280, 800)
TITLE = "Skimlane : Fast Files Share"


def inside_screen(box):
    x, y, width, height = box
    return x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1]


def control_box(app, name, roles):
    control = app.wait_for_control(name, roles)
    extents = control.queryComponent().getExtents(0)  # DESKTOP_COORDS
    return extents.x, extents.y, extents.width, extents.height


def set_geometry(box):
    window = subprocess.run(["xdotool", "search", "--name", TITLE], check=True,
                            capture_output=True, text=True, env=os.environ).stdout.split()[0]
    x, y, width, height = box
    subprocess.run(["xdotool", "windowsize", window, str(width), str(height),
                    "windowmove", window, str(x), str(y)], check=True, env=os.environ)


def stored_geometry(home):
    """The geometry line of the preferences, as the store wrote it."""
    config = configparser.RawConfigParser()
    config.read(os.path.join(home, ".config", "Skimlane", "Skimlane.ini"))
    return config.get("General", "window_geometry", fallback="")


def main(app_binary, cli_binary):
    home = new_home()
    with Desktop(SCREEN) as desktop, App(app_binary, home, ports()) as app:
        app.start()
        first = app.window_box()
        assert inside_screen(first), f"the first window {first} leaves the 1280x800 screen"
        assert first[2] == 480 and first[3] == 800, f"the first window is {first}"

        app.click(desktop, "Send Files", roles=("push button",))
        button = control_box(app, "Start Share (0 files)", ("push button",))
        assert inside_screen(button) and button[2] > 0, f"the main button is at {button}"
        # Back home first: the accessibility bus is slow to take a new window after one killed
        # on the Send screen.
        app.click(desktop, "Back", roles=("push button",))
        app.wait_for_control("Send Files", roles=("push button",))

        wanted = (60, 40, 700, 620)
        set_geometry(wanted)
        wait_for("the new geometry to be stored", lambda: stored_geometry(home) ==
                 "@Rect({} {} {} {})".format(*wanted))
        app.stop()

        app.start()
        wait_for("the stored geometry", lambda: app.window_box() == wanted)
        app.stop()

        # A size from a larger screen is fitted into this one.
        with open(os.path.join(home, ".config", "Skimlane", "Skimlane.ini"), "w") as ini:
            ini.write("[General]\nwindow_geometry=@Rect(900 300 1000 1400)\n")
        app.start()
        fitted = app.window_box()
        assert fitted == (280, 0, 1000, 800), f"the stored geometry was fitted to {fitted}"
        app.click(desktop, "Send Files", roles=("push button",))
        button = control_box(app, "Start Share (0 files)", ("push button",))
        assert inside_screen(button), f"the main button is at {button}"
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
