#!/usr/bin/env bash
# Measures skimlane-cli against socat on loopback, from tmpfs to tmpfs, inside a private network
# namespace: throughput of a 1 GiB transfer (best of several alternating pairs, after one
# untimed warm-up pair) and the peak memory of sender and receiver, also for a 100 MB file, a
# 4 GiB file and a receiver that stops reading for a while.
#   bench/transfer_benchmark.sh            uses build/src/cli/skimlane-cli
#   SKIMLANE_CLI=path/to/skimlane-cli PAIRS=9 bench/transfer_benchmark.sh
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${SKIMLANE_BENCH_INSIDE:-}" ]; then
    export SKIMLANE_BENCH_INSIDE=1
    exec "$repo/scripts/private-network.sh" "$0" "$@"
fi

cli="${SKIMLANE_CLI:-$repo/build/src/cli/skimlane-cli}"
pairs="${PAIRS:-7}"
port=18888
for tool in socat /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "benchmark: $tool is needed" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "benchmark: build $cli first (scripts/build.sh)" >&2; exit 1; }

work="$(mktemp -d /dev/shm/skimlane-bench.XXXXXX)"
receiver_pid=""
cleanup() {
    if [ -n "$receiver_pid" ]; then
        local child
        child="$(receiver_cli || true)"
        [ -n "$child" ] && kill -CONT "$child" && kill "$child"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/in"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
export SKIMLANE_TRANSFER_PORT=$port SKIMLANE_DISCOVERY_PORT=$((port + 1))

now() { date +%s.%N; }
kib_to_mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Starts the CLI receiver; its peak memory lands in $work/receiver.rss when it stops.
start_receiver() {
    rm -rf "$work/in" && mkdir -p "$work/in"
    : >"$work/receiver.out"
    /usr/bin/time -f %M -o "$work/receiver.rss" \
        "$cli" receive --yes --dir "$work/in" >"$work/receiver.out" 2>/dev/null &
    receiver_pid=$!
    until grep -q serverStarted "$work/receiver.out"; do sleep 0.02; done
}
receiver_cli() { pgrep -P "$receiver_pid" skimlane-cli; }
stop_receiver() {
    kill "$(receiver_cli)"
    wait "$receiver_pid" 2>/dev/null || true
    receiver_pid=""
}

# One transfer with our own sender and receiver; prints "seconds sender_kib receiver_kib".
skimlane_once() {
    local file="$1" stall="${2:-0}"
    start_receiver
    local start end
    start=$(now)
    /usr/bin/time -f %M -o "$work/sender.rss" "$cli" send --to 127.0.0.1 "$file" \
        >/dev/null 2>"$work/sender.err" &
    local sender=$!
    if [ "$stall" != 0 ]; then
        # A receiver that stops reading for a while, mid-transfer.
        sleep 0.2
        kill -STOP "$(receiver_cli)"
        sleep "$stall"
        kill -CONT "$(receiver_cli)"
    fi
    wait "$sender" || { cat "$work/sender.err" >&2; exit 1; }
    end=$(now)
    stop_receiver
    cmp -s "$file" "$work/in/$(basename "$file")" || { echo "benchmark: copy differs" >&2; exit 1; }
    rm -f "$work/in/$(basename "$file")"
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
        "$(cat "$work/sender.rss") $(cat "$work/receiver.rss")"
}

# The same copy with socat, until the receiving socat has written everything.
socat_once() {
    local file="$1" out="$work/in/socat.copy"
    rm -f "$out"
    socat -b 262144 -u TCP-LISTEN:$((port + 2)),reuseaddr,bind=127.0.0.1 \
        OPEN:"$out",creat,trunc &
    local listener=$!
    until ss -ltnH "sport = :$((port + 2))" | grep -q LISTEN; do sleep 0.02; done
    local start end
    start=$(now)
    socat -b 262144 -u OPEN:"$file" TCP:127.0.0.1:$((port + 2))
    wait "$listener"
    end=$(now)
    cmp -s "$file" "$out" || { echo "benchmark: socat copy differs" >&2; exit 1; }
    rm -f "$out"
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

gib=$((1024 * 1024 * 1024))
echo "Preparing 1 GiB of random data in $work ..."
head -c $gib /dev/urandom >"$work/data-1g.bin"

echo "Warm-up pair"
skimlane_once "$work/data-1g.bin" >/dev/null
socat_once "$work/data-1g.bin" >/dev/null

best_ours=999999 best_socat=999999 peak_sender=0 peak_receiver=0
for i in $(seq 1 "$pairs"); do
    skimlane_once "$work/data-1g.bin" >"$work/result"
    read -r seconds sender_kib receiver_kib <"$work/result"
    socat_seconds=$(socat_once "$work/data-1g.bin")
    printf "pair %d: skimlane %.3f s, socat %.3f s\n" "$i" "$seconds" "$socat_seconds"
    best_ours=$(awk -v a="$best_ours" -v b="$seconds" 'BEGIN { print (b < a) ? b : a }')
    best_socat=$(awk -v a="$best_socat" -v b="$socat_seconds" 'BEGIN { print (b < a) ? b : a }')
    peak_sender=$((sender_kib > peak_sender ? sender_kib : peak_sender))
    peak_receiver=$((receiver_kib > peak_receiver ? receiver_kib : peak_receiver))
done
ours_mib=$(awk -v s="$best_ours" 'BEGIN { printf "%.0f", 1024 / s }')
socat_mib=$(awk -v s="$best_socat" 'BEGIN { printf "%.0f", 1024 / s }')
echo
echo "1 GiB, best of $pairs: skimlane $ours_mib MiB/s, socat $socat_mib MiB/s," \
    "ratio $(awk -v a="$best_socat" -v b="$best_ours" 'BEGIN { printf "%.2f", a / b }')"
echo "1 GiB peak RSS: sender $(kib_to_mib $peak_sender) MiB," \
    "receiver $(kib_to_mib $peak_receiver) MiB"

rss_case() {
    local label="$1" file="$2" stall="${3:-0}"
    skimlane_once "$file" "$stall" >"$work/result"
    read -r seconds sender_kib receiver_kib <"$work/result"
    echo "$label peak RSS: sender $(kib_to_mib "$sender_kib") MiB," \
        "receiver $(kib_to_mib "$receiver_kib") MiB ($(printf %.2f "$seconds") s)"
}

head -c 100000000 "$work/data-1g.bin" >"$work/data-100m.bin"
rss_case "100 MB" "$work/data-100m.bin"
rm -f "$work/data-100m.bin"
rss_case "1 GiB, receiver stopped for 3 s" "$work/data-1g.bin" 3
rm -f "$work/data-1g.bin"
# Sparse: costs memory only on the receiving side.
truncate -s $((4 * gib + 1)) "$work/data-4g.bin"
rss_case "4 GiB + 1 byte" "$work/data-4g.bin"
