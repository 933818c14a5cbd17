#!/usr/bin/env bash
# Builds and runs the report benchmark: the inspection report of 10,000 readings
# as a PDF (time, pages, size, peak memory), the chart of one block of 10,000
# readings on screen, and the Statistik window over 1,000,000 readings.
# Usage: bench/reports/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_report
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/bench_report"
