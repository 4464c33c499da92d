#!/usr/bin/env bash
# The export (pg=cdbexp, s_ok) of the demo table 顧客リスト as "datasheet.csv": eight columns
# (ID, 会社名, 担当者名, 都道府県, 電話番号, 商談金額, 次回商談日, 備考) of all rows of the data
# list, qvocdb.exe run directly as the web server runs it. 100,000 rows against the same rows
# and columns written by `sqlite3 -csv` from the installation's database in the same run
# (target: at most 3 times that; on PostgreSQL against psql's COPY ... TO STDOUT CSV), and
# the peak RSS of an export of 1,000,000 rows (target: at most 16 MB). Every export is
# checked: a download with a header line and one line per row.
# SQLite always; with --pg PostgreSQL too, on a throwaway server (scripts/with-postgres.sh).
# Usage: bench/export_bench.sh BUILD_DIR [SECONDS, unused] [--pg]; QVO_EXPORT_ROWS and
# QVO_EXPORT_BIG_ROWS set other numbers of rows. Installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rows=${QVO_EXPORT_ROWS:-100000}
big_rows=${QVO_EXPORT_BIG_ROWS:-1000000}
source "$here/lib/backend.sh"
parse_bench_args "$0" "$@"
source "$here/lib/cgi-load.sh"
bin=$(cd "$build/bin" && pwd)
for program in "$bin/qvoctl" "$bin/qvocdb.exe"; do
  [[ -x $program ]] || { echo "$program is not built" >&2; exit 1; }
done
source "$here/../scripts/lib/scratch-server.sh" qvo-exportbench

results=()
# The demo table's columns in the export's order, by COLUMN_ID.
columns=(-1 1 2 3 4 6 7 9)
# Seconds since a start taken with date +%s.%N, to the millisecond.
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }

# Runs qvocdb.exe of HOME with QUERY in the session COOKIE, its answer in $work/answer; with
# TIME_FORMAT, /usr/bin/time's line of the run in $work/time.
run_get() {  # HOME COOKIE QUERY [TIME_FORMAT]
  local timer=()
  [[ -n ${4:-} ]] && timer=(/usr/bin/time -o "$work/time" -f "$4")
  (cd "$1" && env -i REQUEST_METHOD=GET QUERY_STRING="$3" SCRIPT_FILENAME="$1/qvocdb.exe" \
    HTTP_COOKIE="$2" "${timer[@]}" ./qvocdb.exe >"$work/answer")
}

fail() {  # DRIVER WHAT
  echo "$1: $2" >&2
  message_text "$work/answer" >&2
  exit 1
}

# The same rows and columns as the export, written by the database's own command line tool.
native_seconds() {  # DRIVER HOME TABLE_ID
  local select="SELECT ID, COL000000001, COL000000002, COL000000003, COL000000004,"
  select+=" COL000000006, COL000000007, COL000000009 FROM QUVO_TBL$3 ORDER BY ID"
  local started
  started=$(date +%s.%N)
  if [[ $1 == sqlite ]]; then
    sqlite3 -csv "$2/qvodata/qvocdb.sqlite" "$select" >"$work/native.csv"
  else
    PGPASSWORD=$QVO_TEST_PG_PASSWORD psql -qAt -h "$QVO_TEST_PG_HOST" -p "$QVO_TEST_PG_PORT" \
      -U "$QVO_TEST_PG_USER" -d "$QVO_TEST_PG_DBNAME" \
      -c "COPY ($select) TO STDOUT WITH (FORMAT csv)" >"$work/native.csv"
  fi
  elapsed "$started"
}

# Exports every row of the table's data list into $work/answer, with the columns chosen;
# *seconds and *rss_kb of the export run.
export_rows() {  # DRIVER HOME TABLE_ID ROWS
  local driver=$1 home=$2 count=$4 cookie column
  cookie=$("$bin/qvoctl" session "$home" --login admin)
  run_get "$home" "$cookie" "pg=cdbdatalist&init=1&sv_c_tid=$3"
  local query="pg=cdbexp&ds_tid=$3"
  run_get "$home" "$cookie" "$query&init=1&sv_bpg=cdbdatalist"
  local choose="$query&s_seladd=1"
  for column in "${columns[@]}"; do choose+="&colid=$column"; done
  run_get "$home" "$cookie" "$choose"
  run_get "$home" "$cookie" "$query&s_ok=1&sv_selarea=0&sv_charset=sjis" '%e %M'
  grep -qa '^Content-Disposition: attachment' "$work/answer" ||
    fail "$driver" "the export wrote no download"
  local lines
  lines=$(sed '1,/^\r\?$/d' "$work/answer" | wc -l)
  # A header line, and a line per row at the least (a note may hold line breaks).
  ((lines > count)) || fail "$driver" "the file holds $lines lines for $count rows"
  read -r seconds rss_kb <"$work/time"
}

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1 seconds rss_kb native tid filled
  init_installation "$driver" "$home"
  # The demo installation holds 250 rows of the table.
  fill_table "$driver" "$home" 顧客リスト $((rows - 250))
  export_rows "$driver" "$home" "$tid" "$rows"
  native=$(native_seconds "$driver" "$home" "$tid")
  results+=("$driver|export of $rows rows x 8|$seconds s|$native s|$(awk -v a="$seconds" \
    -v b="$native" 'BEGIN { printf "%.1f", a / b }')|<= 3|$((rss_kb / 1024)) MB")
  fill_table "$driver" "$home" "$tid" $((big_rows - rows)) 2
  export_rows "$driver" "$home" "$tid" "$big_rows"
  results+=("$driver|export of $big_rows rows x 8|$seconds s|-|-|RSS <= 16 MB|$((rss_kb / 1024)) MB")
}

bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
print_results "backend|request|seconds|native tool|ratio|target|peak RSS" "${results[@]}"
