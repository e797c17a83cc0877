#!/usr/bin/env bash
# Builds and runs the Receive screen benchmark inside a private network namespace, with its
# files on tmpfs.
#   bench/receive_screen_benchmark.sh [ROUNDS] [MIB] [FILES]   (MIB or FILES 0 leaves that part out)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build "$repo/build" --target receive_screen_benchmark skimlane-cli >/dev/null
work="$(mktemp -d /dev/shm/skimlane-screen-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
TMPDIR="$work" exec "$repo/scripts/private-network.sh" \
    "$repo/build/bench/receive_screen_benchmark" "$@"
