#!/usr/bin/env bash
# Builds and runs the simulator benchmark: CPU while it waits, delivery rate
# unpaced, pacing against the line speed, delay from open to the first byte.
# Usage: bench/sim/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_sim kalvento-sim
KALVENTO_BIN_DIR="$build/bin" "$build/bench/bench_sim"
