#!/usr/bin/env bash
# Builds and runs the device list benchmark: test hosts of its own (root) inside a private
# network namespace, its files on tmpfs.
#   bench/device_list_benchmark.sh [ROUNDS] [SECONDS] [FILES] [FILE_SECONDS]
# SECONDS 0 leaves the device runs out: the files alone; FILES 0 leaves the files out.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build "$repo/build" --target device_list_benchmark skimlane-cli >/dev/null
work="$(mktemp -d /dev/shm/skimlane-device-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT
TMPDIR="$work" "$repo/scripts/private-network.sh" "$repo/build/bench/device_list_benchmark" "$@"
