#!/usr/bin/env bash
# What the protocol's exchanges alone cost for a folder of small files on loopback, beside tar
# over socat for the same folder: the floor under bench/folder_benchmark.sh's 10 000 × 4 kB case.
#   bench/protocol_floor.sh [FILES]      default 10 000 files of 4 kB; needs cc, socat, tar
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${SKIMLANE_BENCH_INSIDE:-}" ]; then
    export SKIMLANE_BENCH_INSIDE=1
    exec "$repo/scripts/private-network.sh" "$0" "$@"
fi
files="${1:-10000}"
work="$(mktemp -d /dev/shm/skimlane-floor.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/floor" "$repo/bench/protocol_floor.c"
mkdir -p "$work/in" "$work/notes" "$work/tar-in"
for sub in $(seq 0 $((files / 100 - 1))); do
    mkdir -p "$work/notes/d$sub"
    head -c 409600 /dev/urandom | (cd "$work/notes/d$sub" && split -b 4096 -a 2 -d - f)
done
"$work/floor" recv "$files" "$work/in" >"$work/receiver.out" &
until grep -q ready "$work/receiver.out"; do sleep 0.01; done
"$work/floor" send "$files" "$work/notes"
wait
socat -u TCP-LISTEN:18991,reuseaddr - | tar -x -C "$work/tar-in" &
until ss -ltnH "sport = :18991" | grep -q LISTEN; do sleep 0.01; done
start=$(date +%s.%N)
tar -c -C "$work" notes | socat -u - TCP:127.0.0.1:18991
wait
echo "tar over socat: $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s"
