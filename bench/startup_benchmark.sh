#!/usr/bin/env bash
# Start-up figures of the skimlane window under a virtual X display, in a private network
# namespace, inside a D-Bus session with the accessibility bus running, as a desktop has them:
# the time from starting the process to its first frame (RUNS runs, default 7), and
# the memory in use after 5 s idle with the Home screen open (resident, and the part of it that is
# the process's own rather than mapped library code). Once as the application chooses (Qt Quick's
# software renderer where there is no GPU, as here) and once forced onto OpenGL (Mesa's software
# rasteriser here).
#   scripts/build.sh && bench/startup_benchmark.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${SKIMLANE_IN_PRIVATE_NETWORK:-}" ]; then
    SKIMLANE_IN_PRIVATE_NETWORK=1 exec scripts/private-network.sh dbus-run-session -- \
        xvfb-run -a -s "-screen 0 1280x1000x24" "$0" "$@"
fi

app=${SKIMLANE_APP:-build/src/skimlane}
runs=${RUNS:-7}
home=$(mktemp -d)
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
trap 'kill "$bus"; rm -rf "$home"' EXIT
for _ in $(seq 100); do
    # Asked of the bus itself: a call to org.a11y.Bus before the launcher owns the name would
    # have D-Bus start a second launcher.
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true' &&
        break
    sleep 0.1
done
# A runtime folder of its own: a copy running elsewhere must not take the starts over.
mkdir -m 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/runtime \
    SKIMLANE_REPORT_STARTUP=1 QT_QPA_PLATFORM=xcb

measure() {
    local times=() rss=0 own=0
    for run in $(seq 0 "$runs"); do
        local log=$home/log start shown pid
        start=$(date +%s%3N)
        "$app" 2>"$log" &
        pid=$!
        for _ in $(seq 100); do
            grep -q '^first frame at' "$log" && break
            sleep 0.1
        done
        shown=$(sed -n 's/^first frame at //p' "$log")
        [ -n "$shown" ] || { echo "no frame within 10 s" >&2; cat "$log" >&2; kill "$pid"; exit 1; }
        if [ "$run" -eq "$runs" ]; then
            sleep 5
            rss=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")
            own=$(awk '/^Private_Dirty:/ {print $2}' "/proc/$pid/smaps_rollup")
        fi
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        # The first run warms the caches and is not counted.
        [ "$run" -gt 0 ] && times+=($((shown - start)))
    done
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    echo "$1: start to first frame over ${#times[@]} runs: median $(echo "$sorted" | sed -n "$(( (${#times[@]} + 1) / 2 ))p") ms, best $(echo "$sorted" | head -1) ms, worst $(echo "$sorted" | tail -1) ms; after 5 s idle $((rss / 1024)) MiB resident, $((own / 1024)) MiB of it the process's own"
}

measure "as chosen by the application"
QSG_RHI_BACKEND=opengl measure "forced onto OpenGL"
