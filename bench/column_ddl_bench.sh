#!/usr/bin/env bash
# A column added to and dropped from a user table of 1,000,000 rows through the operation that
# writes a table definition (dictionary rows, view columns and the data table's DDL, with the
# commit), on SQLite and on a throwaway PostgreSQL server: add_ms and drop_ms per run.
# Usage: bench/column_ddl_bench.sh BUILD_DIR. Builds the benchmark; installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $(basename "$0") BUILD_DIR}
cmake --build "$build" -j2 --target column_ddl_bench >/dev/null
exec "$here/../scripts/with-postgres.sh" "$build/bench/column_ddl_bench" \
  --benchmark_counters_tabular=true
