#!/usr/bin/env bash
# Builds and runs the export benchmark: a list of 10,000 (and 100,000) readings
# evaluated and written to .xlsx and to CSV; best of five runs, file size, peak
# memory of the process.
# Usage: bench/reports/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_export
for n in 10000 100000; do
  for format in xlsx csv; do
    "$build/bench/bench_export" "$format" "$n"
  done
done
