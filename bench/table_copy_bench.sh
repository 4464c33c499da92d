#!/usr/bin/env bash
# The copy of a table definition from the administrators' table list (pg=cdbsystbllist,
# s_copy confirmed, copy mode 0: the rights for all and every view): a table of 50 user
# columns of mixed kinds (5 attachment columns) with its base, default and import views and 7
# saved search views with conditions, copied by qvocdb.exe run directly as the web server runs
# it, against a trivial C++ CGI run the same way in the same run. Each request runs RUNS times;
# the medians are shown with their ratio (target: at most 10 times the trivial CGI). Every copy
# is checked: the answer sends the browser back to the list and one more table is there.
# SQLite always; with --pg PostgreSQL too, on a throwaway server (scripts/with-postgres.sh).
# Usage: bench/table_copy_bench.sh BUILD_DIR [SECONDS, unused] [--pg]. Installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/backend.sh"
parse_bench_args "$0" "$@"
source "$here/lib/cgi-load.sh"
bin=$(cd "$build/bin" && pwd)
source_tool=$(cd "$build/bench" && pwd)/copy_source_table
for program in "$bin/qvoctl" "$bin/qvocdb.exe" "$source_tool"; do
  [[ -x $program ]] || { echo "$program is not built" >&2; exit 1; }
done
source "$here/../scripts/lib/scratch-server.sh" qvo-tablecopybench

runs=15
results=()
build_load_tools

# The median of numbers, one per argument.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs PROGRAM of HOME once with QUERY in the session COOKIE, its answer in $work/answer;
# sets $ms.
run_cgi() {  # HOME PROGRAM COOKIE QUERY
  local started
  started=$(date +%s%N)
  (cd "$1" && env -i REQUEST_METHOD=GET QUERY_STRING="$4" SCRIPT_FILENAME="$1/$2" \
    HTTP_COOKIE="$3" "./$2" >"$work/answer")
  ms=$(awk -v a="$started" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
}

fail() {  # DRIVER WHAT
  echo "$1: $2" >&2
  message_text "$work/answer" >&2
  exit 1
}

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1
  init_installation "$driver" "$home"
  cp "$work/trivial.exe" "$home/trivial.exe"
  local tid cookie
  tid=$("$source_tool" "$home" "copy source")
  cookie=$("$bin/qvoctl" session "$home" --login admin)
  local copy="pg=cdbsystbllist&s_copy=1&confirm=1&rctype=0&ds_ID=$tid"
  local tables_sql="SELECT COUNT(*) FROM QUVOTM_TABLE WHERE KIND='01'"

  local run ms tables copy_times=() trivial_times=()
  for ((run = 0; run < runs; run++)); do
    tables=$(sql_rows "$driver" "$home" "$tables_sql")
    run_cgi "$home" qvocdb.exe "$cookie" "$copy"
    grep -qa '^Location: .*pg=cdbsystbllist' "$work/answer" ||
      fail "$driver" "the copy did not go back to the table list"
    [[ $(sql_rows "$driver" "$home" "$tables_sql") == $((tables + 1)) ]] ||
      fail "$driver" "the copy made no table"
    copy_times+=("$ms")
    run_cgi "$home" trivial.exe "" ""
    trivial_times+=("$ms")
  done
  local copy_ms trivial_ms
  copy_ms=$(median "${copy_times[@]}")
  trivial_ms=$(median "${trivial_times[@]}")
  results+=("$driver|trivial CGI|$trivial_ms||")
  results+=("$driver|copy a table of 50 columns and 10 views|$copy_ms|$(cost_ratio "$copy_ms" \
    "$trivial_ms")|<= 10")
}

echo "medians of $runs runs each"
bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
print_results "backend|request|median ms|compared with the trivial CGI|target" "${results[@]}"
