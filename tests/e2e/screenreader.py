"""Debian's Orca screen reader following the window on the test's own accessibility bus, with
its speech written to a log instead of a sound card: what a blind user would hear, as text.

Orca runs with no speech server (speech-dispatcher may be installed, but nothing here plays
sound): its speech module logs every utterance to the debug file before it would hand it to a
server, and orca-customizations.py (read at start from the preferences folder) makes that file
line-buffered, so the test reads each utterance as soon as it is made. Key echo is off: after a
key, everything in the log is the window's answer.

Orca refuses to start while another Orca of the same user runs anywhere on the machine (it
looks with pgrep): each one here runs in a process namespace of its own (root, as the test
hosts need), so that tests can run side by side."""

import os
import re
import shutil
import subprocess
import time

from desktop import wait_for

CUSTOMIZATIONS = '''\
import orca.debug as debug
import orca.settings as settings

# No speech server: utterances are only logged (the speech module logs each one first).
settings.speechServerFactory = None
settings.speechFactoryModules = []
settings.enableSpeech = True
# The window's own answers only: no echo of the keys the test presses, no tutorial hints.
settings.enableKeyEcho = False
settings.enableEchoByCharacter = False
settings.enableEchoByWord = False
settings.enableTutorialMessages = False
# Progress is spoken as it changes, as often as Orca allows.
settings.progressBarUpdateInterval = 1
# Each line as soon as it is written; only what a reader tells and does, not every event.
if debug.debugFile is not None:
    debug.debugFile.reconfigure(line_buffering=True)
debug.debugLevel = debug.LEVEL_INFO
'''

# One line of the log: "HH:MM:SS.ffffff - text"; continuation lines have no time.
_STAMP = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
# What Orca says: the text in quotes, then an optional voice and the voice's settings.
_UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?(?:\{.*\})?\s*$", re.DOTALL)


def unavailable_reason():
    """Why Orca cannot run here; empty when it can."""
    for tool in ("orca", "unshare"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed (scripts/setup.sh installs it)"
    return ""


class Orca:
    """Orca for as long as the with-block lasts, on the display and buses of this process's
    environment (the Desktop's)."""

    def __init__(self, folder):
        self.folder = folder
        self.log_path = os.path.join(folder, "orca-debug.log")
        self.process = None
        self._read = 0

    def __enter__(self):
        prefs = os.path.join(self.folder, "prefs")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as file:
            file.write(CUSTOMIZATIONS)
        environment = dict(os.environ, HOME=self.folder,
                           XDG_DATA_HOME=os.path.join(self.folder, "data"),
                           XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                           XDG_RUNTIME_DIR=_runtime_folder(self.folder),
                           # Orca's own words (roles, states) in English, whatever the window's.
                           LANG="C.UTF-8", LANGUAGE="C", LC_ALL="C.UTF-8",
                           GTK_A11Y="none", NO_AT_BRIDGE="1")
        self._errors = open(os.path.join(self.folder, "orca-stderr.log"), "w")
        self.process = subprocess.Popen(
            ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child=SIGTERM", "--",
             "orca", "--user-prefs", prefs, "--debug-file", self.log_path],
            env=environment, stdout=self._errors, stderr=subprocess.STDOUT,
            start_new_session=True)
        try:
            wait_for("Orca to listen", self._listening, timeout=60)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        if self.process is not None:
            self._errors.close()

    def _listening(self):
        if self.process.poll() is not None:
            with open(self._errors.name, encoding="utf-8", errors="replace") as errors:
                said = errors.read()[-3000:]
            raise AssertionError(f"Orca ended at once (exit {self.process.returncode}): {said}\n"
                                 + self._log_tail())
        return "ORCA: Starting registry" in self._log_text()

    def _log_text(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def _log_tail(self, lines=30):
        return "\n".join(self._log_text().splitlines()[-lines:])

    def utterances(self):
        """Everything Orca has said so far, one string per utterance."""
        entries = []
        for line in self._log_text().splitlines():
            if _STAMP.match(line):
                entries.append(line[_STAMP.match(line).end():])
            elif entries:
                entries[-1] += "\n" + line.strip()
        spoken = []
        for entry in entries:
            found = _UTTERANCE.match(entry) if entry.startswith("SPEECH OUTPUT: ") else None
            if found:
                spoken.append(found.group(1))
        return spoken

    def mark(self):
        """A place in the speech: what is said after it is what the next step made Orca say."""
        self._read = len(self.utterances())
        return self._read

    def since(self, mark=None):
        return self.utterances()[self._read if mark is None else mark:]

    def wait_for_speech(self, what, predicate, mark=None, timeout=10.0):
        """Waits until the speech since mark, joined into one text, satisfies predicate; then
        waits for Orca to finish the sentence and answers everything said since mark."""
        start = self._read if mark is None else mark

        def heard():
            said = self.utterances()[start:]
            return said if said and predicate(" ".join(said)) else None

        try:
            wait_for(what, heard, timeout=timeout, interval=0.1)
        except AssertionError:
            raise AssertionError(f"Orca never said {what}; it said: {self.utterances()[start:]}")
        return self.settle(start)

    def settle(self, mark=None, quiet=0.6, timeout=10.0):
        """Everything said since mark, once Orca has been quiet for a moment."""
        start = self._read if mark is None else mark
        deadline = time.monotonic() + timeout
        count = -1
        while time.monotonic() < deadline:
            said = self.utterances()[start:]
            if len(said) == count:
                return said
            count = len(said)
            time.sleep(quiet)
        return self.utterances()[start:]


def _runtime_folder(folder):
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return runtime
