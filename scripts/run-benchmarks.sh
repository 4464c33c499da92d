#!/usr/bin/env bash
# Runs every benchmark of a build: the benchmark binaries, then the benchmarks of the CGI
# programs (bench/*_bench.sh: pages through lighttpd, attachments run directly), on PostgreSQL
# too when the run has a server (under scripts/with-postgres.sh). The filter picks the
# binaries' benchmarks by name, and the CGI benchmarks by file name.
# Usage: scripts/run-benchmarks.sh BUILD_DIR [filter] [SECONDS per page measurement]
set -euo pipefail
build=${1:?build directory}
filter=${2:-.}
seconds=${3:-5}
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench")"
  "$bench" --benchmark_filter="$filter"
done
for bench in "$(dirname "$0")"/../bench/*_bench.sh; do
  [[ $(basename "$bench") =~ $filter ]] || continue
  echo "== $(basename "$bench")"
  "$bench" "$build" "$seconds" ${QVO_TEST_PG_PORT:+--pg}
done
