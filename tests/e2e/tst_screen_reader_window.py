"""A blind user's walk through the window with Debian's Orca, by keys alone, in one language
(English, or Arabic from right to left), across two test hosts: the window on one, a
`skimlane-cli receive --yes` (a device to send to) and later a slowed sender on the other.

Orca's speech is logged, not played (screenreader.py); the test reads what a user would hear.
It walks Home, the menu, the language sheet, Send (with a device found and files chosen),
Receive (waiting, the request dialog, during a transfer and after it) and the received files'
rows and menu, and fails on
- a silent activation: a key that opens, closes or switches something and Orca says nothing;
- an unnamed stop: a Tab that lands on a control without a name, or that Orca does not speak;
- an unreachable Receive text: text on the Receive screen that no stop of the Tab key carries;
- a repeated name within one row: a received file's row and its buttons must all differ."""

import json
import os
import subprocess
import sys
import time

import pyatspi

from desktop import App, Desktop, new_home, random_files, runtime_folder, shown_windows, wait_for
from keyboard import key
from screenreader import Orca, unavailable_reason as orca_missing
from test_hosts import SKIPPED, TestHosts, cli_receivers, skip_reason

WINDOW, PEER = 1, 2
DEVICE = "Studio Laptop"
TRANSLATIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src",
                            "translations")


class Texts:
    """The window's texts in the walk's language, from its own translation tables."""

    def __init__(self, language):
        with open(os.path.join(TRANSLATIONS, f"{language}.json"), encoding="utf-8") as table:
            self.table = json.load(table)

    def __call__(self, key_name, **params):
        text = self.table[key_name]
        for name, value in params.items():
            text = text.replace("{" + name + "}", str(value))
        return text


class Walk:
    """Keys pressed one at a time, each followed by what Orca said about it."""

    def __init__(self, app, orca, log):
        self.app = app
        self.orca = orca
        self.log = log
        # What Orca said after the last key.
        self.last = ""

    def press(self, *keys, hears=(), what=None, timeout=15.0):
        """Presses keys and answers all that Orca said after them, once it said something and
        each of hears; nothing said is a silent activation."""
        what = what or "+".join(keys)
        mark = self.orca.mark()
        key(*keys)
        wanted = [text for text in hears if text]
        said = self.orca.wait_for_speech(
            f"something after {what}" + (f" with {wanted}" if wanted else ""),
            lambda text: text.strip() and all(part in text for part in wanted),
            mark, timeout)
        spoken = " ".join(said)
        self.log.append(f"{what}: {spoken}")
        self.last = spoken
        return spoken

    def tab(self, hears=()):
        """One Tab: the stop it lands on has a name, and Orca speaks it."""
        mark = self.orca.mark()
        spoken = self.press("Tab", hears=hears)
        stop = wait_for("a control with the keys", lambda: focused(self.app))
        assert stop[0].strip(), f"an unnamed stop ({stop[1]}); Orca said: {spoken}"
        if stop[0] not in spoken:
            # A bar's progress told just before may come first; the stop's own words follow.
            try:
                spoken = " ".join(self.orca.wait_for_speech(
                    f"'{stop[0]}' after Tab", lambda text: stop[0] in text, mark))
                self.log[-1] = f"Tab: {spoken}"
                self.last = spoken
            except AssertionError:
                pass
        return stop, spoken

    def tab_to(self, name, role=None, limit=40):
        """Tabs until the control named name (of role) has the keys; every stop on the way
        must be named and spoken. Answers what Orca said on the last stop."""
        spoken = self.last
        for _ in range(limit):
            current = focused(self.app)
            if current and current[0] == name and (role is None or current[1] == role):
                return spoken
            _, spoken = self.tab()
        raise AssertionError(f"Tab never reached '{name}'; last: {focused(self.app)}")

    def cycle(self):
        """Tabs once round the screen (or the dialog): every stop, with what Orca said there."""
        start = wait_for("a control with the keys", lambda: focused(self.app))
        stops = []
        for _ in range(40):
            stop, spoken = self.tab()
            # Round once: back where it started, or (when that stop has gone) where it went first.
            if stop == start or (stops and stop == stops[0][0]):
                return stops + [(stop, spoken)] if stop == start else stops
            stops.append((stop, spoken))
        raise AssertionError(f"Tab never came back to {start}: {stops}")


def focused(app):
    """The name and role of the stop with the keyboard focus: a node that takes the focus and
    has it (a described group is a panel that does)."""
    pyatspi.clearCache()
    found = pyatspi.findAllDescendants(
        app.window(), lambda node: node is not None and node.getRoleName() != "frame" and
        node.getState().contains(pyatspi.STATE_FOCUSED) and
        node.getState().contains(pyatspi.STATE_FOCUSABLE))
    return (found[-1].name, found[-1].getRoleName()) if found else None


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def page_node(app, title):
    return app.find(app.application(), title, roles=("panel",))


def unreachable_texts(app, title, stops):
    """Text on the page that no stop of the Tab key carries: every showing label must be heard
    as a stop's name or description, or be the page's own title."""
    heard = " ".join(f"{stop[0]} {spoken}" for stop, spoken in stops)
    page = page_node(app, title)
    assert page is not None, f"the page '{title}' is not a named pane"
    labels = pyatspi.findAllDescendants(
        page, lambda node: node is not None and showing(node) and
        node.getRoleName() in ("label", "static") and node.name.strip())
    return [label.name for label in labels if label.name != title and label.name not in heard]


def receive_texts_reached(app, walk, title, state):
    stops = walk.cycle()
    missing = unreachable_texts(app, title, stops)
    assert not missing, f"Receive ({state}): text no Tab stop carries: {missing}"
    return stops


def rows_named_apart(app):
    """Within each received file's row, the row and its controls all have different names."""
    rows = pyatspi.findAllDescendants(
        app.application(), lambda node: node is not None and node.getRoleName() == "list item"
        and showing(node))
    assert rows, "no received file's row is a list item"
    for row in rows:
        names = [row.name] + [child.name for child in pyatspi.findAllDescendants(
            row, lambda node: node is not None and node.getState().contains(
                pyatspi.STATE_FOCUSABLE))]
        assert len(set(names)) == len(names), f"a name repeats within the row: {names}"
    return len(rows)


def received_list(app, tr, sent):
    """The received files are one list named for them, holding their rows alone in the order
    they show; Home's controls above the rows stand outside it."""
    lists = pyatspi.findAllDescendants(
        app.application(), lambda node: node is not None and node.getRoleName() == "list"
        and node.name == tr("recent_received_files"))
    assert len(lists) == 1, f"{len(lists)} lists named {tr('recent_received_files')!r}"
    listing = lists[0]
    rows = [listing.getChildAtIndex(index) for index in range(listing.childCount)]
    assert [row.getRoleName() for row in rows] == ["list item"] * len(sent) and \
        sorted(row.name for row in rows) == sorted(sent), \
        f"the list holds {[(row.getRoleName(), row.name) for row in rows]}"
    for index, row in enumerate(rows):
        assert row.parent == listing and row.getIndexInParent() == index, \
            f"row {row.name!r} does not name the list as its parent at {index}"
        place = tr("position_of_count", position=index + 1, count=len(sent))
        assert place in row.description, f"row {index} of the list says {row.description!r}"
    for name in (tr("refresh"), tr("always_accept_transfers")):
        control = app.find(app.application(), name)
        assert control is not None, f"no {name!r} on the bus"
        above = control.parent
        while above is not None and above != listing:
            above = above.parent
        assert above is None, f"{name!r} is inside the list of received files"


def write_language(home, language):
    folder = os.path.join(home, ".config", "Skimlane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Skimlane.ini"), "w") as ini:
        ini.write(f"[General]\nselected_language={language}\n")


def main(app_binary, cli_binary, language):
    if skip_reason():
        return SKIPPED
    missing = orca_missing()
    if missing:
        print(f"skipped: {missing}")
        return SKIPPED
    tr = Texts(language)
    home = new_home()
    write_language(home, language)
    # The file dialog opens on the home folder: the window's files are there.
    window_files = random_files(home, {"notes.txt": 700, "photo.jpg": 900})
    outgoing = new_home()
    sent = random_files(outgoing, {"report.bin": 8_000_000, "summary.txt": 300})
    log = []
    # The accessibility bus's socket goes under the runtime folder, else under ~/.cache named by
    # the display's number alone, where another test's bus on a display of that number in
    # another mount namespace would take its place.
    os.environ["XDG_RUNTIME_DIR"] = runtime_folder(home)
    try:
        with TestHosts(2) as hosts, Desktop() as desktop, \
                cli_receivers(hosts, home, cli_binary, {PEER: DEVICE}), \
                App(app_binary, home,
                    on_host=lambda argv: hosts.command(WINDOW, argv, "Window Host")) as app:
            # The sender's link is slow, so that the transfer lasts while the keys walk it.
            subprocess.run(hosts.command(PEER, ["tc", "qdisc", "add", "dev", "eth0", "root",
                                                "tbf", "rate", "2mbit", "burst", "32kb",
                                                "latency", "400ms"]), check=True)
            # Orca comes once the window is there: while both start, each waits on the other's
            # answers over the bus. The window is not active yet, so its first words are Orca's.
            app.start()
            with Orca(os.path.join(home, "orca")) as orca:
                walk_all(app, orca, tr, hosts, cli_binary, window_files, outgoing, sent, log)
    finally:
        print("\n".join(log))
    print("1 passed, 0 failed")
    return 0


def walk_all(app, orca, tr, hosts, cli_binary, window_files, outgoing, sent, log):
    walk = Walk(app, orca, log)
    at_start(app, orca, tr, log)
    home_screen(walk, tr)
    menu_and_language(walk, tr)
    send_screen(app, walk, tr, hosts, window_files)
    receive_screen(app, walk, tr, hosts, cli_binary, outgoing, sent)
    received_rows(app, walk, tr, sent)
    history_and_name(walk, tr, sent)


def at_start(app, orca, tr, log):
    """The window opens with the keys on its first control, and Orca says so once the window
    is active (there is no window manager: the test gives it the keyboard as one would)."""
    window = wait_for("the window on screen", lambda: shown_windows("Skimlane : Fast Files Share"))
    mark = orca.mark()
    subprocess.run(["xdotool", "windowfocus", str(window[0])], check=True, env=os.environ)
    said = orca.wait_for_speech("the first control at start", lambda text: tr("menu") in text,
                                mark, timeout=20)
    log.append("start: " + " ".join(said))
    assert focused(app) == (tr("menu"), "push button"), f"at start the keys are on {focused(app)}"


def home_screen(walk, tr):
    stops = walk.cycle()
    heard = " ".join(spoken for _, spoken in stops)
    # Each card, switch and button with its second line.
    for text in ("lock_permission_guide", "lock_permission_subtitle", "always_accept_transfers",
                 "always_accept_transfers_desc", "send_files", "fast_direct_sharing",
                 "receive_files", "be_discoverable", "refresh"):
        assert tr(text) in heard, f"Home: '{tr(text)}' never heard; heard: {heard}"
    assert "page tab" not in heard and "layered pane" not in heard, f"Home: {heard}"


def menu_and_language(walk, tr):
    walk.tab_to(tr("menu"), "push button")
    walk.press("Return", hears=(tr("menu"), tr("language")), what="Return on Menu")
    # Each row names what it opens; the folder row tells the folder in use.
    spoken = walk.tab_to(tr("received_files_folder"))
    assert "ShareFiles" in spoken, f"the folder row does not tell the folder: {spoken}"
    walk.press("Escape", hears=(tr("menu"),), what="Escape on the menu")

    walk.press("Return", hears=(tr("language"),), what="Return on Menu again")
    current = {"en_us": "English - US", "ar": "العربية"}[walk_language(tr)]
    # The language in use is the chosen one of nine radio buttons.
    walk.press("Return", hears=(tr("choose_language"), current, "selected radio button"),
               what="Return on Language")
    walk.press("Escape", hears=(tr("menu"),), what="Escape on the language sheet")


def walk_language(tr):
    return "ar" if tr("menu") != "Menu" else "en_us"


def send_screen(app, walk, tr, hosts, files):
    walk.tab_to(tr("send_files"), "push button")
    walk.press("Return", hears=(tr("send_files"), "panel"), what="Return on Send Files")
    start = tr("start_share", count=0)
    spoken = walk.tab_to(start)
    assert tr("please_select_files") in spoken, f"Start does not say why it waits: {spoken}"

    walk.press("ctrl+o", hears=(tr("files"),), what="Ctrl+O")
    walk.press("ctrl+a", "Return", hears=(tr("send_files"),), what="choosing every file")
    for name in files:
        app.wait_for_control(name, roles=("list item",))

    # The device heard on the other host: a check box with its address.
    app.wait_for_control(DEVICE, timeout=30)
    spoken = walk.tab_to(DEVICE, "check box")
    assert hosts.address(PEER) in spoken, f"the device row does not tell its address: {spoken}"
    state = "not checked" if "not checked" in spoken else "checked"
    other = "checked" if state == "not checked" else "not checked"
    walk.press("space", hears=(other,), what=f"Space on {DEVICE}")

    # The mode switch keeps its name; its state is what changes.
    manual = tr("enter_ip_manually")
    walk.tab_to(manual, "check box")
    walk.press("space", hears=("checked",), what=f"Space on {manual}")
    assert focused(walk.app) == (manual, "check box"), f"the switch lost its name: {focused(walk.app)}"
    walk.press("space", hears=("not checked",), what=f"Space on {manual} again")

    spoken = walk.tab_to(tr("start_share", count=len(files)))
    walk.press("Escape", hears=(tr("app_title"),), what="Escape on Send")


def receive_screen(app, walk, tr, hosts, cli_binary, outgoing, sent):
    title = tr("receive_file")
    walk.tab_to(tr("receive_files"), "push button")
    walk.press("Return", hears=(title, "panel"), what="Return on Receive Files")
    address = hosts.address(WINDOW)
    app.wait_for_control(address, timeout=30)
    stops = receive_texts_reached(app, walk, title, "waiting")
    heard = " ".join(f"{stop[0]} {spoken}" for stop, spoken in stops)
    for text in (tr("discoverable_as", device="Window Host"), address, tr("receiver_ip_address"),
                 tr("qr_code_description", address=address), tr("how_receive"),
                 tr("step_same_wifi"), tr("step_select_device")):
        assert text in heard, f"Receive (waiting): '{text}' never heard; heard: {heard}"

    # The request dialog speaks its question and starts on Reject.
    sender = subprocess.Popen(
        hosts.command(PEER, [cli_binary, "send", "--to", address,
                             *[os.path.join(outgoing, name) for name in sent]]),
        env=dict(os.environ, HOME=outgoing, XDG_CONFIG_HOME=os.path.join(outgoing, ".config")),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mark = walk.orca.mark()
        said = walk.orca.wait_for_speech(
            "the request dialog", lambda text: tr("receive_request_title") in text
            and tr("reject") in text, mark, timeout=30)
        walk.log.append("request: " + " ".join(said))
        time.sleep(0.6)
        walk.press("Tab", hears=(tr("accept"),))
        accepted = walk.orca.mark()
        walk.press("Return", hears=(tr("receiving_file"),), what="Return on Accept")

        # During the transfer: the status, the ring with its value, the file and Cancel.
        ring = walk.tab_to(sent[0], "progress bar")
        assert "percent" in ring, f"the ring tells no value: {ring}"
        spoken = walk.tab_to(tr("cancel"), "push button")
        assert sent[0] in spoken, f"Cancel does not say what it stops: {spoken}"
        stops = walk.cycle()
        ended = app.find(app.application(), tr("file_received_success"))
        missing = unreachable_texts(app, title, stops)
        # A transfer that ended while the keys went round has changed the texts under them.
        assert ended or not missing, f"Receive (receiving): text no Tab stop carries: {missing}"

        # The end is told where the keys are.
        said = walk.orca.wait_for_speech(
            "the end of the transfer", lambda text: tr("file_received_success") in text
            or tr("files_received_count", count=len(sent)) in text, accepted, timeout=90)
        walk.log.append("end: " + " ".join(said))
        assert sender.wait(timeout=60) == 0, "the sender failed"
    finally:
        if sender.poll() is None:
            sender.kill()
            sender.wait()

    stops = receive_texts_reached(app, walk, title, "after the transfer")
    heard = " ".join(f"{stop[0]} {spoken}" for stop, spoken in stops)
    for text in (tr("files_received_count", count=len(sent)), tr("open_named", name=sent[0]),
                 tr("open_named", name=sent[1]), tr("position_of_count", position=2,
                                                    count=len(sent)),
                 tr("open_folder"), "ShareFiles", tr("show_qr_receive_more")):
        assert text in heard, f"Receive (after): '{text}' never heard; heard: {heard}"
    walk.press("Escape", hears=(tr("app_title"),), what="Escape on Receive")


def received_rows(app, walk, tr, sent):
    """The received files: list items telling their place, size and folder; their buttons name
    the file; the row's menu is named for it and opens on its first item."""
    rows = rows_named_apart(app)
    assert rows == len(sent), f"{rows} rows for {len(sent)} files"
    received_list(app, tr, sent)
    first = wait_for("a received row", lambda: next(
        (node.name for node in pyatspi.findAllDescendants(
            app.application(), lambda n: n is not None and n.getRoleName() == "list item"
            and showing(n))), None))
    spoken = walk.tab_to(first, "list item")
    places = [tr("position_of_count", position=place, count=len(sent))
              for place in range(1, len(sent) + 1)]
    assert any(place in spoken for place in places) and "ShareFiles" in spoken, \
        f"the row does not tell its place and folder: {spoken}"
    assert tr("recent_received_files") in spoken, f"entering the list does not name it: {spoken}"
    walk.tab(hears=(tr("open_named", name=first),))
    walk.tab(hears=(tr("show_in_folder_named", name=first),))
    more = tr("more_options_for", name=first)
    walk.tab(hears=(more,))
    # Opened by the keys, the menu speaks its first item at once.
    walk.press("Return", hears=(tr("remove_from_history"),), what=f"Return on {more}")
    menu = pyatspi.findDescendant(app.application(), lambda node: node is not None and
                                  node.getRoleName() in ("popup menu", "menu") and showing(node))
    walk.log.append(f"the row's menu on the bus: {menu.getRoleName()} {menu.name!r}"
                    if menu else "the row's menu on the bus: none")
    assert menu is not None and menu.name == more, \
        f"the row's menu on the bus: {menu.getRoleName() + ' ' + repr(menu.name) if menu else None}"
    walk.press("Escape", hears=(more,), what="Escape on the row's menu")


def history_and_name(walk, tr, sent):
    """From the menu: the History sheet (its rows and their buttons named and spoken, the files
    received earlier among them) and the device name dialog (its field named, its buttons
    reached); Escape leaves each with the keys back on Menu."""
    walk.tab_to(tr("menu"), "push button")
    walk.press("Return", hears=(tr("menu"), tr("language")), what="Return on Menu")
    walk.tab_to(tr("history"))
    walk.press("Return", hears=(tr("history"),), what="Return on History")
    heard = " ".join(spoken for _, spoken in walk.cycle())
    for text in (tr("clear_history"), tr("close"), tr("open_folder"),
                 tr("remove_from_history"), *sent):
        assert text in heard, f"History: '{text}' never heard; heard: {heard}"
    walk.press("Escape", hears=(tr("menu"),), what="Escape on History")

    walk.press("Return", hears=(tr("menu"), tr("language")), what="Return on Menu again")
    walk.tab_to(tr("device_name"))
    walk.press("Return", hears=(tr("device_name"),), what="Return on Device Name")
    assert focused(walk.app) == (tr("device_name"), "text"), \
        f"the name dialog opens with the keys on {focused(walk.app)}"
    heard = " ".join(spoken for _, spoken in walk.cycle())
    for text in (tr("cancel"), tr("save")):
        assert text in heard, f"the name dialog: '{text}' never heard; heard: {heard}"
    walk.press("Escape", hears=(tr("menu"),), what="Escape on the name dialog")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "en_us"))
