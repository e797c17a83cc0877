"""A received file's "More options" menu in the real window: opened by a click and by keys, its
items showing inside the window, beside the button on its side (mirrored in Arabic, at the smallest
window too), an item chosen with Down and Enter, and the menu closed with Escape and Alt+Left,
the focus going back to its button."""

import os
import subprocess
import sys

import pyatspi

from desktop import App, Desktop, new_home, ports, random_files, wait_for
from keyboard import focused

SCREEN = (1280, 800)
ITEMS = {"en": ("Remove from History", "Delete File from Device"),
         "ar": ("إزالة من السجل", "حذف الملف من الجهاز")}
MORE = {"en": "More options for {name}", "ar": "خيارات أخرى لـ {name}"}


def box_of(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x, extents.y, extents.width, extents.height


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1] and
            inner[0] + inner[2] <= outer[0] + outer[2] and
            inner[1] + inner[3] <= outer[1] + outer[3])


def key(name):
    subprocess.run(["xdotool", "key", name], check=True, env=os.environ)


def scroll_into_window(app, desktop, name):
    """Turns the mouse wheel over the window until the control named name shows whole (a row
    below the fold is not showing at all)."""
    def whole():
        window = app.window_box()
        node = app.find(app.application(), name, roles=("list item",))
        if node is not None and inside(box_of(node), window):
            return box_of(node)
        subprocess.run(["xdotool", "mousemove", str(window[0] + window[2] // 2),
                        str(window[1] + window[3] // 2), "click", "5"], check=True,
                       env=os.environ)
        return None
    return wait_for(f"'{name}' inside the window", whole)


def row_more_button(app, desktop, language, file_name):
    """The "More options" button inside the file's row (the list's own one is above the rows)."""
    row_box = scroll_into_window(app, desktop, file_name)
    def in_row():
        more = MORE[language].replace("{name}", file_name)
        for button in app.find_all(app.application(), more, roles=("push button",)):
            try:
                box = box_of(button)
            except Exception:
                continue
            if box[2] > 0 and inside(box, row_box):
                return button
        return None
    return box_of(wait_for(f"the row's '{MORE[language]}' button", in_row))


def showing_items(app, language):
    """The menu's items and their places, once both show with a place."""
    def items():
        found = []
        for name in ITEMS[language]:
            node = app.find(app.application(), name, roles=("menu item",))
            if node is None:
                return None
            box = box_of(node)
            if box[2] <= 0 or box[3] <= 0:
                return None
            found.append(box)
        return found
    return wait_for("the menu's items", items)


def check_menu(app, language, button):
    window = app.window_box()
    boxes = showing_items(app, language)
    # Under the button, or over it where the window has no room below.
    below = boxes[0][1] >= button[1] + button[3] - 1
    for name, box in zip(ITEMS[language], boxes):
        assert inside(box, window), f"'{name}' at {box} leaves the window {window}"
        assert box[1] >= button[1] + button[3] - 1 if below else box[1] + box[3] <= button[1] + 1, \
            f"'{name}' at {box} covers the button at {button}"
    first = boxes[0]
    if language == "ar":
        # Mirrored: the menu opens from the button's left edge into the window.
        assert abs(first[0] - button[0]) <= 8, f"the menu at {first} is not under {button}'s left"
    else:
        right = button[0] + button[2]
        assert abs(first[0] + first[2] - right) <= 8, \
            f"the menu at {first} does not end under {button}'s right"
    return boxes


def menu_closes(app, language, file_name, closing="Escape"):
    """The menu goes, and the keys go on from the button that opened it."""
    key(closing)
    app.wait_until_gone(ITEMS[language][0], roles=("menu item",))
    wait_for("the focus back on the menu's button",
             lambda: focused(app) == (MORE[language].replace("{name}", file_name), "push button"))


def write_preferences(home, language, geometry):
    folder = os.path.join(home, ".config", "Skimlane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Skimlane.ini"), "w") as ini:
        ini.write("[General]\nselected_language={}\nwindow_geometry=@Rect({} {} {} {})\n"
                  .format(language, *geometry))


def run(desktop, app_binary, language, geometry, names):
    home = new_home()
    random_files(os.path.join(home, "Downloads", "ShareFiles"),
                 {name: 1000 + index for index, name in enumerate(names)})
    write_preferences(home, language, geometry)
    with App(app_binary, home, ports()) as app:
        app.start()
        wait_for("the stored geometry", lambda: app.window_box()[2:] == geometry[2:])

        # By the mouse.
        button = row_more_button(app, desktop, language, names[0])
        desktop.click_at(button[0] + button[2] // 2, button[1] + button[3] // 2)
        check_menu(app, language, button)
        desktop.keep_in_gallery(f"menu-e2e-{language}-{geometry[2]}x{geometry[3]}", app)
        menu_closes(app, language, names[0])

        # By keys: the button keeps the focus the click gave it; Space opens the menu again,
        # Down and Enter choose its first item, which takes the file off the list.
        key("space")
        check_menu(app, language, button)
        menu_closes(app, language, names[0], "alt+Left")
        key("space")
        showing_items(app, language)
        key("Down")
        desktop.keep_in_gallery(f"menu-e2e-keys-{language}-{geometry[2]}x{geometry[3]}", app)
        key("Return")
        app.wait_until_gone(ITEMS[language][0], roles=("menu item",))
        app.wait_until_gone(names[0], roles=("list item",))
        assert os.path.exists(os.path.join(home, "Downloads", "ShareFiles", names[0])), \
            "Remove from History deleted the file"
        app.wait_for_control(names[1], roles=("list item",))
        app.stop()


def main(app_binary, cli_binary):
    names = ["holiday photo.jpg", "a rather long report name for a narrow window.pdf"]
    with Desktop(SCREEN) as desktop:
        run(desktop, app_binary, "en", (100, 0, 480, 800), names)
        run(desktop, app_binary, "en", (100, 100, 360, 560), names)
        run(desktop, app_binary, "ar", (100, 100, 360, 560), names)
        run(desktop, app_binary, "ar", (0, 0, 1280, 800), names)
    print("4 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
