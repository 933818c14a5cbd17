#!/usr/bin/env bash
# Builds and runs the serial control benchmark: receive throughput through a pty
# with one input() per byte, and the CPU an idle loop costs after an unplug.
# Usage: bench/platform/run.sh [build folder]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_serial
"$build/bench/bench_serial"
