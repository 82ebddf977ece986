#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Usage: scripts/test.sh [preset]   (default: "default"; "sanitize" for ASan+UBSan)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}

scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
# The tests mostly wait (on the clock, a bus, a display) rather than compute: two at a time for
# each core, and no more than eight.
jobs=$(($(nproc) * 2))
ctest --preset "$preset" --parallel $((jobs < 8 ? jobs : 8))
