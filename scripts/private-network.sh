#!/usr/bin/env bash
# Runs a command in a private network namespace with only loopback up, so that nothing it
# sends or listens on can reach a real network. Where the platform has no network
# namespaces (macOS) the command runs directly.
#   private-network.sh CMD [ARG...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: private-network.sh CMD [ARG...]" >&2; exit 2; }

if [ "$(uname -s)" != Linux ]; then
    exec "$@"
fi
inner='ip link set lo up && exec "$@"'
if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net -- sh -c "$inner" private-network "$@"
fi
if unshare --map-root-user --net -- true 2>/dev/null; then
    exec unshare --map-root-user --net -- sh -c "$inner" private-network "$@"
fi
echo "private-network: this system allows no user network namespaces; run as root (sudo)." >&2
echo "private-network: refusing to run on the shared network." >&2
exit 1
