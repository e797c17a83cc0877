#!/usr/bin/env bash
# Installs a built package into a fresh Debian 12 root (debootstrap from the mirror this
# machine's apt uses) and checks there that every dependency comes with it: skimlane-cli
# answers --help and skimlane draws its first frame offscreen with no QML error. The programs
# run inside a private network namespace. Needs root.
#   check-deb.sh DEB [ROOT]      (ROOT defaults to a new temporary folder; an existing root is reused)
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: check-deb.sh DEB [ROOT]" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "check-deb: run as root (debootstrap, chroot)" >&2; exit 1; }
deb=$(realpath "$1")
root=${2:-$(mktemp -d /tmp/skimlane-root.XXXXXX)}
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh" debootstrap

if [ ! -e "$root/etc/debian_version" ]; then
    # mktemp's folder is private; apt in the root downloads as its own user.
    chmod 755 "$root"
    mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$2 == "bookworm" { print $1; exit }')
    [ -n "$mirror" ] || { echo "check-deb: apt knows no bookworm mirror" >&2; exit 1; }
    debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
fi
mountpoint -q "$root/proc" || { mount -t proc proc "$root/proc"; trap 'umount "$root/proc"' EXIT; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
chroot "$root" apt-get update -qq
# Without recommends: what Depends names must be enough.
DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >/dev/null
echo "check-deb: installed into $root"

help=$("$here/private-network.sh" chroot "$root" skimlane-cli --help 2>&1) ||
    { printf '%s\n' "$help" >&2; echo "check-deb: skimlane-cli --help failed" >&2; exit 1; }
echo "check-deb: skimlane-cli --help runs"

log=$("$here/private-network.sh" chroot "$root" env HOME=/tmp XDG_RUNTIME_DIR=/tmp \
    QT_QPA_PLATFORM=offscreen SKIMLANE_REPORT_STARTUP=1 timeout -s INT 15 skimlane 2>&1 || true)
if ! grep -q '^first frame at' <<<"$log" || grep -qiE 'qrc:|qml|plugin|error' <<<"$log"; then
    printf '%s\n' "$log" >&2
    echo "check-deb: skimlane did not start cleanly" >&2
    exit 1
fi
echo "check-deb: skimlane drew its first frame (offscreen) with no QML or plugin error"
