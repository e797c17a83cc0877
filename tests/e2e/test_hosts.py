"""Test hosts on a private switch: each host a network namespace with eth0 at 10.213.7.<n>/24,
its other end on one bridge that lives in a namespace of its own. Broadcasts reach every test
host and nothing else. Needs root; everything is removed again when the with-block ends."""

import contextlib
import filecmp
import os
import subprocess

SUBNET = "10.213.7."
# What a test answers when it cannot run here; ctest reports it as skipped.
SKIPPED = 77


def skip_reason():
    """Says why test hosts cannot be built here and answers True then."""
    reason = unavailable_reason()
    if reason:
        print(f"skipped: {reason}")
    return bool(reason)


def unavailable_reason():
    """Why test hosts cannot be built here; empty when they can."""
    if os.geteuid() != 0:
        return "test hosts need root (network namespaces, veth pairs, bridge)"
    probe = f"ske{os.getpid()}x0-sw"
    made = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True)
    if made.returncode != 0:
        return f"cannot create test hosts here ({made.stderr.strip()})"
    subprocess.run(["ip", "netns", "delete", probe], check=False)
    return ""


def _ip(*arguments):
    subprocess.run(["ip", *arguments], check=True, capture_output=True)


class TestHosts:
    def __init__(self, count):
        self.count = count
        # The owning process in the name, so that a killed run's leftovers are told apart.
        self._prefix = f"ske{os.getpid()}"
        self._namespaces = []

    def __enter__(self):
        try:
            switch = f"{self._prefix}-sw"
            _ip("netns", "add", switch)
            self._namespaces.append(switch)
            _ip("-n", switch, "link", "add", "br0", "type", "bridge")
            _ip("-n", switch, "link", "set", "br0", "up")
            for host in range(1, self.count + 1):
                namespace = self.namespace(host)
                _ip("netns", "add", namespace)
                self._namespaces.append(namespace)
                _ip("-n", namespace, "link", "set", "lo", "up")
                # Made inside the switch, its other end moved straight into the host.
                _ip("-n", switch, "link", "add", f"p{host}", "type", "veth", "peer", "name",
                    "eth0", "netns", namespace)
                _ip("-n", switch, "link", "set", f"p{host}", "master", "br0", "up")
                _ip("-n", namespace, "addr", "add", f"{self.address(host)}/24", "dev", "eth0")
                _ip("-n", namespace, "link", "set", "eth0", "up")
                _ip("-n", namespace, "route", "add", "default", "dev", "eth0")
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        for namespace in reversed(self._namespaces):
            subprocess.run(["ip", "netns", "delete", namespace], check=False)
        self._namespaces.clear()

    def namespace(self, host):
        return f"{self._prefix}-{host}"

    def address(self, host):
        return f"{SUBNET}{host}"

    def command(self, host, argv, host_name=None):
        """argv run on the host; with a host name of its own when one is given (written through
        /proc: the hostname tool refuses names with spaces)."""
        line = ["ip", "netns", "exec", self.namespace(host)]
        if host_name is None:
            return line + list(argv)
        return line + ["unshare", "--uts", "--", "sh", "-c",
                       'printf %s "$0" > /proc/sys/kernel/hostname && exec "$@"',
                       host_name] + list(argv)


def received_folder(home, host):
    """Where cli_receivers stores what the given host receives."""
    return os.path.join(home, f"receiver {host}", "in")


@contextlib.contextmanager
def cli_receivers(hosts, home, cli_binary, devices):
    """`skimlane-cli receive --yes` on each host of devices (host → device name), each with a
    home of its own under home; stopped when the with-block ends."""
    receivers = []
    try:
        for host, device in devices.items():
            receiver_home = os.path.join(home, f"receiver {host}")
            receivers.append(subprocess.Popen(
                hosts.command(host, [cli_binary, "receive", "--yes", "--dir",
                                     received_folder(home, host)], device),
                env=dict(os.environ, HOME=receiver_home,
                         XDG_CONFIG_HOME=os.path.join(receiver_home, ".config")),
                stdout=subprocess.DEVNULL))
        yield receivers
    finally:
        for receiver in receivers:
            receiver.terminate()
            receiver.wait(timeout=10)


def assert_received(sent_folder, home, devices, names):
    """Every named file of sent_folder arrived byte for byte on each host of devices."""
    for host in devices:
        for name in names:
            stored = os.path.join(received_folder(home, host), name)
            assert filecmp.cmp(os.path.join(sent_folder, name), stored, shallow=False), \
                f"{name} differs on host {host}"
