#!/usr/bin/env python3
"""Checks the source tree's layering rules; exits 1 and names each offence.

- Floors run one way: utils -> services -> common -> home | send | receive | sheets | cli ->
  desktop -> window -> main.cpp. A file may include its own folder and the floors below; the pages'
  folders and cli never include each other.
- The receiving server's request texts ("CONNECT_REQUEST", ...) appear in one decoder only.
- No process-wide current()/instance() accessor: objects are handed to those that use them.
- The engine (services) never opens the preferences store: it is given what it needs.

  check_layers.py SRC_DIR      check a tree
  check_layers.py --self-test  check that each rule catches its offence
"""
import os
import re
import sys
import tempfile

FLOORS = {
    "utils": 0,
    "services": 1,
    "common": 2,
    "home": 3,
    "send": 3,
    "receive": 3,
    "sheets": 3,
    "cli": 3,
    "desktop": 4,
    "window": 5,
    "": 6,
}
DECODER = os.path.join("services", "request_event.cpp")
REQUEST_TEXT = re.compile(r'"(CONNECT_REQUEST\w*|AUTO_ACCEPTED)"')
GLOBAL_ACCESSOR = re.compile(r"\bstatic\s+[\w:<>]+\s*[*&]\s*(current|instance)\s*\(\s*\)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
PREFERENCES = {"preferences.h", "engine_preferences.h"}


def sources(root):
    for folder in FLOORS:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp")) and os.path.isfile(os.path.join(path, name)):
                yield folder, name


def code_lines(path):
    """Lines with // comments dropped (enough for our sources: no /* */ blocks)."""
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            yield number, re.sub(r"//.*", "", line), line


def check(root):
    headers = {}
    for folder, name in sources(root):
        if name.endswith(".h"):
            headers.setdefault(name, []).append(folder)
    offences = []
    # A folder of sources no floor names would escape every rule.
    for folder in sorted(os.listdir(root)):
        path = os.path.join(root, folder)
        if os.path.isdir(path) and folder not in FLOORS and any(
            name.endswith((".h", ".cpp")) for name in os.listdir(path)
        ):
            offences.append(f"{folder}/: sources in a folder on no floor")
    for folder, name in sources(root):
        relative = os.path.join(folder, name)
        for number, code, line in code_lines(os.path.join(root, relative)):
            where = f"{relative}:{number}"
            included = INCLUDE.match(line)
            if included:
                target = included.group(1)
                if "/" in target:
                    floor = target.split("/")[0]
                else:
                    found = headers.get(target, [])
                    floor = folder if folder in found else (found[0] if found else None)
                if floor in FLOORS and floor != folder and (
                    FLOORS[floor] > FLOORS[folder] or FLOORS[floor] == FLOORS[folder]
                ):
                    offences.append(f"{where}: {folder or 'main'} includes {target} from {floor}")
                if folder == "services" and os.path.basename(target) in PREFERENCES:
                    offences.append(f"{where}: the engine reads the preferences: {target}")
                continue
            if REQUEST_TEXT.search(code) and relative != DECODER:
                offences.append(f"{where}: request text outside {DECODER}: {line.strip()}")
            if GLOBAL_ACCESSOR.search(code):
                offences.append(f"{where}: process-wide accessor: {line.strip()}")
    return offences


def self_test():
    cases = {
        "utils/low.h": ('#include "high.h"\n', "includes high.h from services"),
        "services/high.h": ("", None),
        "home/a.cpp": ('#include "b.h"\n', "includes b.h from cli"),
        "cli/b.h": ("", None),
        "send/g.cpp": ('#include "home/a.h"\n#include "common/h.h"\n', "from home"),
        "common/h.h": ('#include "desktop/c.h"\n', "includes desktop/c.h from desktop"),
        "desktop/c.cpp": ('if (m == "CONNECT_REQUEST_ENDED") {}\n', "request text"),
        "receive/d.h": ("static Thing *current();\n", "process-wide accessor"),
        "services/request_event.cpp": ('{"CONNECT_REQUEST"}\n// "AUTO_ACCEPTED"\n', None),
        "services/fine.cpp": ('#include "utils/low.h"\n#include "high.h"\n', None),
        "services/reads.cpp": ('#include "utils/preferences.h"\n', "reads the preferences"),
        "utils/preferences.h": ("", None),
        "sheets/e.cpp": ('#include "preferences.h"\n', None),
        "screens/f.cpp": ("", "on no floor"),
    }
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for path, (text, _) in cases.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        offences = check(root)
        for path, (_, expected) in cases.items():
            mine = [
                o for o in offences
                if o.startswith(path + ":") or o.startswith(os.path.dirname(path) + "/:")
            ]
            if expected and not any(expected in o for o in mine):
                failures.append(f"{path}: not caught ({expected})")
            if not expected and mine:
                failures.append(f"{path}: wrongly caught: {mine}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    offences = check(sys.argv[1])
    for offence in offences:
        print(offence)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
