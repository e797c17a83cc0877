"""The Send screen as a screen reader and a keyboard see it, across three test hosts: in every
state (empty, with files, manual mode, running, completed) each control that shows has its name
and its place on screen; the progress bar is one, with its value, and file marks say what they
mean; and one send is done by keys alone, from Ctrl+O to the last file, into
skimlane-cli receive --yes on the two other hosts."""

import os
import sys

import pyatspi

from desktop import App, Desktop, new_home, random_files, wait_for
from keyboard import check_places, focused, key, tab_to
from test_hosts import SKIPPED, TestHosts, assert_received, cli_receivers, skip_reason

RECEIVERS = {2: "Studio Laptop", 3: "Kitchen PC"}


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED
    home = new_home()
    window_home = os.path.join(home, "window")
    names = random_files(window_home, {"alpha.bin": 4_000_000, "beta.txt": 300})
    with TestHosts(3) as hosts, Desktop() as desktop, \
            cli_receivers(hosts, home, cli_binary, RECEIVERS):
        run(app_binary, window_home, hosts, desktop, names)
    assert_received(window_home, home, RECEIVERS, names)
    print("1 passed, 0 failed")
    return 0


def run(app_binary, home, hosts, desktop, names):
    with App(app_binary, home,
             on_host=lambda argv: hosts.command(1, argv, "Window Host")) as app:
        app.start()
        app.click(desktop, "Send Files", roles=("push button",))
        app.wait_for_control("Files", roles=("push button",))
        check_places(app, "empty")

        for device in RECEIVERS.values():
            app.wait_for_control(device, roles=("check box",))
        check_places(app, "two devices heard")

        # Manual mode and back: the cards are made anew each time.
        app.click(desktop, "Enter IP Address Manually", roles=("check box",))
        field = app.wait_for_control("Receiver Information", roles=("text",))
        assert field is not None
        check_places(app, "manual mode")
        # The switch keeps its name; its state says the mode.
        assert app.is_checked(app.wait_for_control("Enter IP Address Manually",
                                                   roles=("check box",)))
        app.click(desktop, "Enter IP Address Manually", roles=("check box",))
        app.wait_for_control(RECEIVERS[2], roles=("check box",))
        check_places(app, "back to auto-discovery")

        # From here on, keys only. Ctrl+O opens the file dialog; its list takes the keys.
        key("ctrl+o")
        app.wait_for_control("Files", roles=("dialog",))
        choose_all_by_keys(app)
        for name in names:
            app.wait_for_control(name, roles=("label",))
        app.wait_for_control(f"Selected Files ({len(names)})", roles=("label",))
        app.wait_for_control("Add File", roles=("push button",))
        check_places(app, "with files")

        # With two devices listed neither is chosen by itself. Space chooses one, lets it go and
        # chooses it again, and the focus stays on its row all along; then it chooses the other.
        for device in RECEIVERS.values():
            assert not app.is_checked(app.wait_for_control(device, roles=("check box",))), \
                f"{device} was chosen by itself"
        for device, toggles in zip(RECEIVERS.values(), ((True, False, True), (True,))):
            tab_to(app, device)
            for wanted in toggles:
                key("space")
                wait_for(f"'{device}' to be chosen: {wanted}", lambda: app.is_checked(
                    app.wait_for_control(device, roles=("check box",))) == wanted)
                assert focused(app) == (device, "check box"), f"focus went to {focused(app)}"

        start = f"Start Share ({len(names)} files)"
        tab_to(app, start)
        key("Return")
        bar = wait_for("the progress bar", lambda: find_role(app, "progress bar"))
        check_places(app, "running")
        assert progress_of(bar) is not None, "the progress bar tells no progress"

        app.wait_for_control(f"All {len(names)} Files Sent Successfully!", roles=("label",),
                             timeout=60)
        check_places(app, "completed")
        marks = [find_named(app, name, "image") for name in names]
        for name, mark in zip(names, marks):
            assert mark is not None and mark.description == "sent", \
                f"{name}'s mark says {mark.description if mark else None}"
        assert progress_of(find_role(app, "progress bar")) == 100, "the bar is not full at the end"

        # Escape goes back to the Home screen once the run is over.
        key("Escape")
        app.wait_for_control("Send Files", roles=("push button",))
        desktop.keep_in_gallery("send-e2e-keyboard-home", app)


def progress_of(bar):
    """The bar's progress in percent, from its value where the bus carries one, else from its
    description ("42%")."""
    try:
        value = bar.queryValue()
        span = value.maximumValue - value.minimumValue
        return round(100 * (value.currentValue - value.minimumValue) / span) if span else None
    except NotImplementedError:
        text = bar.description.strip()
        return int(text[:-1]) if text.endswith("%") and text[:-1].isdigit() else None


def find_role(app, role):
    return pyatspi.findDescendant(
        app.application(), lambda node: node is not None and node.getRoleName() == role and
        node.getState().contains(pyatspi.STATE_SHOWING), breadth_first=True)


def find_named(app, name, role):
    return pyatspi.findDescendant(
        app.application(), lambda node: node is not None and node.name == name and
        node.getRoleName() == role, breadth_first=True)


def choose_all_by_keys(app):
    """In the file dialog: every file of the folder, chosen by Ctrl+A, then Enter."""
    key("ctrl+a")
    key("Return")
    app.wait_until_gone("Files", roles=("dialog",))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
