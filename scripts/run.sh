#!/usr/bin/env bash
# Sets up, builds and starts Skimlane's receiver on this machine's network.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/src/cli/skimlane-cli receive "$@"
