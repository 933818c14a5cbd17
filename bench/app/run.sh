#!/usr/bin/env bash
# Builds and runs the main window's benchmark: start-up, the cost of one receive
# pass through the window, lines received into the window from memory, a million
# entries in stat1, and the processor time a delay takes.
# Usage: bench/app/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_window
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/bench_window"
