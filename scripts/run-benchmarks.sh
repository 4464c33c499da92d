#!/usr/bin/env bash
# Runs every benchmark binary of a build. Usage: scripts/run-benchmarks.sh BUILD_DIR [filter]
set -euo pipefail
build=${1:?build directory}
filter=${2:-.}
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" --benchmark_filter="$filter"
done
