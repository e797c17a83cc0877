#!/bin/sh
# The window, like skimlane-cli, prints the engine's console lines (its address choice, once a
# second while it announces itself) only with --verbose. Run inside with_lan_addresses.sh, so
# that there are addresses to choose between.
#   window_console_lines.sh SKIMLANE
set -eu
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"

# Runs the window until two seconds after its first frame, its output in $home/log.
run() {
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/runtime \
        QT_QPA_PLATFORM=offscreen SKIMLANE_REPORT_STARTUP=1 "$app" "$@" >"$home/log" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        grep -q '^first frame at' "$home/log" && break
        kill -0 "$pid" 2>/dev/null || { echo "the window ended early:" >&2; cat "$home/log" >&2; exit 1; }
        sleep 0.1
    done
    sleep 2.5
    kill "$pid"
    wait "$pid" || true
}

run
if grep -q 'Selected best desktop IP' "$home/log"; then
    echo "FAIL: the engine's console lines without --verbose:" >&2
    cat "$home/log" >&2
    exit 1
fi
run --verbose
if ! grep -q 'Selected best desktop IP' "$home/log"; then
    echo "FAIL: no console line with --verbose:" >&2
    cat "$home/log" >&2
    exit 1
fi
echo "2 passed, 0 failed"
