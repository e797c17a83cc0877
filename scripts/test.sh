#!/usr/bin/env bash
# Sets up, builds and runs every test, inside a private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec scripts/private-network.sh ctest --test-dir build --output-on-failure --timeout 300 "$@"
