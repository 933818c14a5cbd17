#!/usr/bin/env bash
# Builds and runs the evaluation benchmark: 1,000,000 readings in 100 blocks
# evaluated against each rule, from the list's store.
# Usage: bench/evaluation/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_evaluation
"$build/bench/bench_evaluation"
