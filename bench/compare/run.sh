#!/usr/bin/env bash
# kalvento-cli and the main window side by side with picocom and cat on the same
# pty feed: CPU while waiting, CPU at 38400 baud, MB/s flat out, peak memory.
# Usage: bench/compare/run.sh [build folder] [runs]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_window_reader kalvento-cli
python3 "$(dirname "$0")/compare.py" "$build" "${2:-${BENCH_RUNS:-5}}"
