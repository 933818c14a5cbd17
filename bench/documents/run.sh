#!/usr/bin/env bash
# Builds and runs the documents benchmark: open of one 100 MB entry (time, peak
# memory); open and save of a 1,000,000-line, 20 MB ".mes", a large list in a
# view, appends; `cat` of the same file beside them.
# Usage: bench/documents/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_documents
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/bench_documents"
