#!/usr/bin/env bash
# Builds and runs the kalvento-cli benchmark: CPU while waiting for an instrument,
# time of a full-speed transfer, cost of the live count per line.
# Usage: bench/cli/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_cli kalvento-cli kalvento-sim
KALVENTO_BIN_DIR="$build/bin" "$build/bench/bench_cli"
