"""Starting Skimlane again hands the files to the running copy: the second start ends at once
with 0, one process keeps the window, and the Send screen opens with the files (a folder among
them is refused, as on a drop)."""

import os
import subprocess
import sys

from desktop import App, Desktop, new_home, ports


def main(app_binary, cli_binary):
    home = new_home()
    names = ["first page.txt", "second page.txt"]
    for name in names:
        with open(os.path.join(home, name), "w") as file:
            file.write(name)
    os.makedirs(os.path.join(home, "a folder"))

    with Desktop(), App(app_binary, home, ports()) as app:
        app.start()
        # Relative paths, from the second start's own working folder.
        second = subprocess.run([app_binary, *names, "a folder"], cwd=home,
                                env=app.environment(), timeout=30,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        assert second.returncode == 0, f"the second start ended with {second.returncode}"
        assert app.process.poll() is None, "the running copy ended"
        for name in names:
            app.wait_for_control(name, roles=("label",))
        assert app.find(app.application(), "a folder", roles=("label",)) is None, \
            "a folder joined the files"

        # Once more with the Send screen open: the files join it.
        third_name = "third page.txt"
        with open(os.path.join(home, third_name), "w") as file:
            file.write(third_name)
        subprocess.run([app_binary, os.path.join(home, third_name)], env=app.environment(),
                       timeout=30, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for name in names + [third_name]:
            app.wait_for_control(name, roles=("label",))
        app.stop()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
