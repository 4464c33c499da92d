#!/usr/bin/env bash
# The import (pg=cdbimp, s_ok) of a file of 100,000 new rows into the demo table 顧客リスト:
# seven columns (ID "0", 会社名, 担当者名, 電話番号, 商談金額, 次回商談日, 備考) in Shift_JIS,
# posted as the import page posts it to qvocdb.exe run directly as the web server runs it,
# against `sqlite3 .import` of the same file into a table of its own in the same run (target:
# at most 10 times that). Every import is checked: the answer sends the browser back to the
# list and the table holds the rows.
# SQLite always; with --pg PostgreSQL too, on a throwaway server (scripts/with-postgres.sh).
# Usage: bench/import_bench.sh BUILD_DIR [SECONDS, unused] [--pg]; QVO_IMPORT_ROWS sets
# another number of rows. Installs the sqlite3 command line tool when it is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
rows=${QVO_IMPORT_ROWS:-100000}
source "$here/lib/backend.sh"
parse_bench_args "$0" "$@"
source "$here/lib/cgi-load.sh"
bin=$(cd "$build/bin" && pwd)
for program in "$bin/qvoctl" "$bin/qvocdb.exe"; do
  [[ -x $program ]] || { echo "$program is not built" >&2; exit 1; }
done
if ! command -v sqlite3 >/dev/null; then
  apt-get install -y sqlite3 >/dev/null
fi
source "$here/../scripts/lib/scratch-server.sh" qvo-importbench

results=()
boundary=qvoImportBenchBoundary
# Seconds since a start taken with date +%s.%N, to the millisecond.
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }

# The file of the import.
python3 - "$work/items.csv" "$rows" <<'PY'
import sys
path, rows = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as out:
    for i in range(rows):
        line = (f"0,株式会社テスト{i},担当{i % 997},03-1234-{i % 10000:04d},{i * 10 % 999999},"
                f"2024/{i % 12 + 1}/{i % 28 + 1},備考 {i}\r\n")
        out.write(line.encode("cp932"))
PY

# The multipart body of the import page's OK for the table, with the file.
make_body() {  # TABLE_ID
  local name value
  {
    for name in pg ds_tid s_ok; do
      case $name in pg) value=cdbimp ;; ds_tid) value=$1 ;; *) value=1 ;; esac
      printf -- '--%s\r\nContent-Disposition: form-data; name="%s"\r\n\r\n%s\r\n' \
        "$boundary" "$name" "$value"
    done
    printf -- '--%s\r\nContent-Disposition: form-data; name="attach"; filename="items.csv"\r\n' \
      "$boundary"
    printf 'Content-Type: text/csv\r\n\r\n'
    cat "$work/items.csv"
    printf -- '\r\n--%s--\r\n' "$boundary"
  } >"$work/body"
}

# Seconds of `sqlite3 .import` of the file into a new table of seven text columns.
sqlite_import_seconds() {
  local db=$work/plain.sqlite started
  rm -f "$db"
  sqlite3 "$db" "CREATE TABLE items (a, b, c, d, e, f, g)"
  started=$(date +%s.%N)
  sqlite3 "$db" ".mode csv" ".import $work/items.csv items"
  elapsed "$started"
}

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1
  init_installation "$driver" "$home"
  local tid filled cookie
  fill_table "$driver" "$home" 顧客リスト 1
  cookie=$("$bin/qvoctl" session "$home" --login admin)
  # The import's columns: the row id, then the user columns in the file's order.
  local query="pg=cdbimp&ds_tid=$tid" column
  run_get "$home" "$cookie" "$query&init=1"
  local choose="$query&s_seladd=1"
  for column in -1 1 2 4 6 7 9; do choose+="&colid=$column"; done
  run_get "$home" "$cookie" "$choose"
  make_body "$tid"
  local before started seconds after
  before=$(sql_rows "$driver" "$home" "SELECT COUNT(*) FROM QUVO_TBL$tid")
  started=$(date +%s.%N)
  (cd "$home" && env -i REQUEST_METHOD=POST \
    CONTENT_TYPE="multipart/form-data; boundary=$boundary" \
    CONTENT_LENGTH="$(stat -c %s "$work/body")" SCRIPT_FILENAME="$home/qvocdb.exe" \
    HTTP_COOKIE="$cookie" ./qvocdb.exe <"$work/body" >"$work/answer")
  seconds=$(elapsed "$started")
  grep -qa "^Location: .*pg=cdbdatalist&sv_c_tid=$tid" "$work/answer" ||
    fail "$driver" "the import did not go back to the list"
  after=$(sql_rows "$driver" "$home" "SELECT COUNT(*) FROM QUVO_TBL$tid")
  [[ $after == $((before + rows)) ]] || fail "$driver" "the table holds $after rows, not $((before + rows))"
  local plain
  plain=$(sqlite_import_seconds)
  results+=("$driver|import of $rows new rows|$seconds|$plain|$(awk -v a="$seconds" -v b="$plain" \
    'BEGIN { printf "%.1f", a / b }')|<= 10")
}

# Runs a GET of qvocdb.exe in HOME with QUERY in the session COOKIE; its answer in $work/answer.
run_get() {  # HOME COOKIE QUERY
  (cd "$1" && env -i REQUEST_METHOD=GET QUERY_STRING="$3" SCRIPT_FILENAME="$1/qvocdb.exe" \
    HTTP_COOKIE="$2" ./qvocdb.exe >"$work/answer")
}

fail() {  # DRIVER WHAT
  echo "$1: $2" >&2
  message_text "$work/answer" >&2
  exit 1
}

echo "file: $rows lines, $(($(stat -c %s "$work/items.csv") / 1024)) KB"
bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
print_results "backend|request|seconds|sqlite3 .import seconds|ratio|target" "${results[@]}"
