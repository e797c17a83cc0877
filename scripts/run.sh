#!/usr/bin/env bash
# Sets up, builds and opens the Skimlane window (it receives on this machine's network at once).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/src/skimlane
