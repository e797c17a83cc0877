#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for FUZZ_SECONDS
# (default 5) inside a private network namespace (the request fuzzer uses loopback sockets).
# Every run first replays fuzz/corpus/<target>, the inputs kept from earlier runs; new inputs go
# to build-fuzz/corpus/<target>, failures to build-fuzz/artifacts/.
#   fuzz.sh [--build-only | --no-build] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=1 run=1
case "${1:-}" in
--build-only) run=0; shift ;;
--no-build) build=0; shift ;;
esac
seconds=${FUZZ_SECONDS:-5}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_request fuzz_sender_header fuzz_file_names fuzz_presence)

if [ "$build" = 1 ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSKIMLANE_FUZZ=ON -DSKIMLANE_BENCH=OFF \
        >/dev/null
    cmake --build build-fuzz --parallel --target "${targets[@]}"
fi
[ "$run" = 1 ] || exit 0
mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    echo "fuzz: $target for ${seconds}s" >&2
    scripts/private-network.sh "build-fuzz/fuzz/$target" -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
        "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
