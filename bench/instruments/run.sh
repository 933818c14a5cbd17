#!/usr/bin/env bash
# Builds and runs the transfer benchmark: CPU while a transfer waits for data,
# Escape to the end of a transfer, lines into the list from an unpaced simulator.
# Usage: bench/instruments/run.sh [build folder] [seconds to wait]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_transfers kalvento-sim
KALVENTO_BIN_DIR="$build/bin" "$build/bench/bench_transfers" "${2:-10}"
