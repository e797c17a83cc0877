#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for FUZZ_SECONDS
# (default 5) inside a private network namespace (the request fuzzer uses loopback sockets).
# Every run first replays fuzz/corpus/<target>, the inputs kept from earlier runs; new inputs go
# to build-fuzz/corpus/<target>, failures to build-fuzz/artifacts/.
#   fuzz.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-5}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_request fuzz_sender_header fuzz_file_names fuzz_presence)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSKIMLANE_FUZZ=ON >/dev/null
cmake --build build-fuzz --parallel --target "${targets[@]}"
mkdir -p build-fuzz/artifacts
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target"
    echo "fuzz: $target for ${seconds}s" >&2
    scripts/private-network.sh "build-fuzz/fuzz/$target" -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$target-" \
        "build-fuzz/corpus/$target" "fuzz/corpus/$target"
done
