#!/usr/bin/env bash
# Sets up, builds and runs every test, inside a private network namespace; then the same suite
# built with sanitizers, and a short run of every fuzzer. Each pass says how long it took.
#   test.sh [CTEST-ARG...]     (the arguments go to the first suite's ctest)
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs a step and says how long it took; fails as the step did.
timed() {
    local name=$1 started=$SECONDS status=0
    shift
    echo "== $name" >&2
    "$@" || status=$?
    echo "== $name: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s" >&2
    return "$status"
}
export -f timed

scripts/setup.sh
timed "build" scripts/build.sh

# The sanitizer and fuzzer builds run beside the suite, at the lowest priority: the suite mostly
# waits (on sockets, windows, timers), and whatever work it has comes first.
background_log=build/background-builds.log
setsid bash -c 'timed "sanitizer build (beside the suite)" nice -n 19 scripts/test-sanitized.sh --build-only &&
    timed "fuzzer build (beside the suite)" nice -n 19 scripts/fuzz.sh --build-only' \
    >"$background_log" 2>&1 &
background=$!
trap 'kill -- -$background 2>/dev/null || true' EXIT

timed "suite" scripts/private-network.sh ctest --test-dir build --output-on-failure --timeout 300 \
    --parallel 2 "$@"
# Nothing else runs now: what is left of them takes the whole machine (as root; otherwise they
# keep their low priority).
renice -n 0 -g "$background" >/dev/null 2>&1 || true
timed "rest of the sanitizer and fuzzer builds" wait "$background" ||
    { cat "$background_log" >&2; exit 1; }
grep '^== ' "$background_log" >&2 || true
timed "sanitizer suite" scripts/test-sanitized.sh --no-build
timed "fuzzers" scripts/fuzz.sh --no-build
