#!/usr/bin/env bash
# Builds and runs the reports' benchmarks: the inspection report of 10,000 readings
# as a PDF (time, pages, size, peak memory), the chart of one block of 10,000
# readings on screen, and the Statistik window over 1,000,000 readings; a list of
# 10,000 (and 100,000) readings evaluated and exported to .xlsx and to CSV (best of
# five runs, file size, peak memory of the process, one process per format).
# Usage: bench/reports/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_report bench_export
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/bench_report"
for n in 10000 100000; do
  for format in xlsx csv; do
    "$build/bench/bench_export" "$format" "$n"
  done
done
