#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# and runs it inside a private network namespace. Any report, leaks included, fails the run.
#   test-sanitized.sh [--build-only | --no-build] [CTEST-ARG...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=1 run=1
case "${1:-}" in
--build-only) run=0; shift ;;
--no-build) build=0; shift ;;
esac
if [ "$build" = 1 ]; then
    # Line tables only and no optimisation: the build takes half the time, and reports still
    # name the lines. The benchmarks are not run here, so not built.
    cmake -S . -B build-asan -G Ninja -DSKIMLANE_SANITIZE=ON -DSKIMLANE_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
    cmake --build build-asan --parallel
fi
[ "$run" = 1 ] || exit 0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The walks by keys (label "walk") add minutes and no code of their own to what is checked here.
exec scripts/private-network.sh ctest --test-dir build-asan --output-on-failure --timeout 600 \
    --parallel 2 --label-exclude walk "$@"
