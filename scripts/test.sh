#!/usr/bin/env bash
# Sets up, builds and runs every test, inside a private network namespace; then the same suite
# built with sanitizers, and a short run of every fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
scripts/private-network.sh ctest --test-dir build --output-on-failure --timeout 300 "$@"
scripts/test-sanitized.sh
scripts/fuzz.sh
