#!/usr/bin/env bash
# Sends folders of many small files with skimlane-cli and, in the same run, with tar over socat:
# a folder of 1 000 files of 100 kB and one of 10 000 files of 4 kB, on loopback and between
# two test hosts, from tmpfs to tmpfs. Prints files per second, the ratio of the times and the
# peak memory of sender and receiver. Runs in a private network namespace of its own; the test
# hosts are namespaces on a private bridge (root only).
#   bench/folder_benchmark.sh [ROUNDS]        best of ROUNDS (default 3) per case
#   SKIMLANE_CLI=path/to/skimlane-cli bench/folder_benchmark.sh
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${SKIMLANE_BENCH_INSIDE:-}" ]; then
    export SKIMLANE_BENCH_INSIDE=1
    exec "$repo/scripts/private-network.sh" "$0" "$@"
fi

cli="${SKIMLANE_CLI:-$repo/build/src/cli/skimlane-cli}"
rounds="${1:-3}"
port=18888
for tool in socat tar /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "benchmark: $tool is needed" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "benchmark: build $cli first (scripts/build.sh)" >&2; exit 1; }

work="$(mktemp -d /dev/shm/skimlane-folder-bench.XXXXXX)"
export TEST_HOSTS_PREFIX="skimlane-fb$$"
hosts_up=""
receiver_pid=""
cleanup() {
    [ -n "$receiver_pid" ] && stop_receiver
    [ -n "$hosts_up" ] && "$repo/scripts/test-hosts.sh" down >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
export SKIMLANE_TRANSFER_PORT=$port SKIMLANE_DISCOVERY_PORT=$((port + 1))

now() { date +%s.%N; }
kib_to_mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# "on HOST" runs a command on that test host; "on lo" runs it here.
on() {
    local host="$1"
    shift
    if [ "$host" = lo ]; then "$@"; else "$repo/scripts/test-hosts.sh" exec "$host" "$@"; fi
}

# FOLDER COUNT SIZE: COUNT files of SIZE random bytes, a hundred to a subfolder.
make_folder() {
    local folder="$1" count="$2" size="$3" sub
    for sub in $(seq 0 $((count / 100 - 1))); do
        mkdir -p "$folder/d$sub"
        head -c $((100 * size)) /dev/urandom | (cd "$folder/d$sub" && split -b "$size" -a 2 -d - f)
    done
}

# The receiving skimlane-cli among the processes the receiver's command started.
receiver_cli() {
    local pids="$receiver_pid" pid
    while [ -n "$pids" ]; do
        for pid in $pids; do
            [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = skimlane-cli ] && { echo "$pid"; return; }
        done
        pids=$(for pid in $pids; do ps -o pid= --ppid "$pid"; done)
    done
}
stop_receiver() {
    local pid
    pid=$(receiver_cli)
    [ -n "$pid" ] && kill "$pid"
    wait "$receiver_pid" 2>/dev/null || true
    receiver_pid=""
}

# SENDER_HOST RECEIVER_HOST ADDRESS FOLDER: "seconds sender_kib receiver_kib" of one send.
skimlane_once() {
    local from="$1" to="$2" address="$3" folder="$4"
    rm -rf "$work/in" && mkdir -p "$work/in"
    : >"$work/receiver.out"
    on "$to" /usr/bin/time -f %M -o "$work/receiver.rss" \
        "$cli" receive --yes --dir "$work/in" >"$work/receiver.out" 2>/dev/null &
    receiver_pid=$!
    until grep -q serverStarted "$work/receiver.out"; do sleep 0.02; done
    local start end
    start=$(now)
    on "$from" /usr/bin/time -f %M -o "$work/sender.rss" "$cli" send --to "$address" "$folder" \
        >/dev/null 2>"$work/sender.err" || { cat "$work/sender.err" >&2; exit 1; }
    end=$(now)
    stop_receiver
    diff -r "$folder" "$work/in/$(basename "$folder")" >/dev/null ||
        { echo "benchmark: the received folder differs" >&2; exit 1; }
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
        "$(cat "$work/sender.rss") $(cat "$work/receiver.rss")"
}

# The same folder as one tar stream over socat, until the receiving tar has written everything.
tar_once() {
    local from="$1" to="$2" address="$3" folder="$4" tar_port=$((port + 2))
    rm -rf "$work/tar-in" && mkdir -p "$work/tar-in"
    on "$to" sh -c "socat -u TCP-LISTEN:$tar_port,reuseaddr - | tar -x -C '$work/tar-in'" &
    local listener=$!
    until on "$to" ss -ltnH "sport = :$tar_port" | grep -q LISTEN; do sleep 0.02; done
    local start end
    start=$(now)
    on "$from" sh -c "tar -c -C '$(dirname "$folder")' '$(basename "$folder")' |
        socat -u - TCP:$address:$tar_port"
    wait "$listener"
    end=$(now)
    diff -r "$folder" "$work/tar-in/$(basename "$folder")" >/dev/null ||
        { echo "benchmark: the tar copy differs" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# LABEL SENDER_HOST RECEIVER_HOST ADDRESS FOLDER COUNT
bench_case() {
    local label="$1" from="$2" to="$3" address="$4" folder="$5" count="$6"
    local best=999999 best_tar=999999 peak_sender=0 peak_receiver=0
    for round in $(seq 1 "$rounds"); do
        skimlane_once "$from" "$to" "$address" "$folder" >"$work/result"
        read -r seconds sender_kib receiver_kib <"$work/result"
        local tar_seconds
        tar_seconds=$(tar_once "$from" "$to" "$address" "$folder")
        printf "  %s round %d: skimlane %.2f s, tar over socat %.2f s\n" \
            "$label" "$round" "$seconds" "$tar_seconds"
        best=$(awk -v a="$best" -v b="$seconds" 'BEGIN { print (b < a) ? b : a }')
        best_tar=$(awk -v a="$best_tar" -v b="$tar_seconds" 'BEGIN { print (b < a) ? b : a }')
        peak_sender=$((sender_kib > peak_sender ? sender_kib : peak_sender))
        peak_receiver=$((receiver_kib > peak_receiver ? receiver_kib : peak_receiver))
    done
    printf "| %s | %.2f s, %.0f files/s | %.2f s, %.0f files/s | %.1f | %s MiB / %s MiB |\n" \
        "$label" "$best" "$(awk -v n="$count" -v s="$best" 'BEGIN { print n / s }')" \
        "$best_tar" "$(awk -v n="$count" -v s="$best_tar" 'BEGIN { print n / s }')" \
        "$(awk -v a="$best" -v b="$best_tar" 'BEGIN { print a / b }')" \
        "$(kib_to_mib $peak_sender)" "$(kib_to_mib $peak_receiver)" >>"$work/table"
}

echo "Preparing the folders in $work ..."
make_folder "$work/photos" 1000 100000
make_folder "$work/notes" 10000 4096

"$repo/scripts/test-hosts.sh" up 2 >/dev/null
hosts_up=1

: >"$work/table"
bench_case "1 000 × 100 kB, loopback" lo lo 127.0.0.1 "$work/photos" 1000
bench_case "10 000 × 4 kB, loopback" lo lo 127.0.0.1 "$work/notes" 10000
bench_case "1 000 × 100 kB, test hosts" 1 2 10.213.7.2 "$work/photos" 1000
bench_case "10 000 × 4 kB, test hosts" 1 2 10.213.7.2 "$work/notes" 10000

echo
echo "Best of $rounds per case:"
echo "| | skimlane | tar over socat | ratio | peak RSS sender / receiver |"
echo "|---|---|---|---|---|"
cat "$work/table"
