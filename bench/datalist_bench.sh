#!/usr/bin/env bash
# The data list (pg=cdbdatalist) of the demo table 顧客リスト (9 user columns, 8 of them
# listed) through lighttpd with 2 concurrent clients, each logged in as a user of its own,
# against a trivial C++ CGI measured in the same run:
#   100,000 rows: page 1 sorted by 会社名 with the partial-match condition 会社名 contains
#     東京, hit count included (target: at most 6 times the trivial CGI's cost per request);
#     page 1 in ID order;
#   1,000,000 rows: page 1 in ID order (target: at most 3 times the same page at 100,000
#     rows); each client paging forward from row 500,000 one page per request, and the last
#     page (targets: at most 1.5 times page 1);
#   the peak RSS of one run of each page (target: at most 8 MB), and the time of the fills.
# SQLite always; with --pg PostgreSQL too, on a throwaway server (scripts/with-postgres.sh).
# Usage: bench/datalist_bench.sh BUILD_DIR [SECONDS] [--pg]. Installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
with_pg=0
positional=()
for arg in "$@"; do
  if [[ $arg == --pg ]]; then with_pg=1; else positional+=("$arg"); fi
done
build=${positional[0]:?usage: datalist_bench.sh BUILD_DIR [SECONDS] [--pg]}
seconds=${positional[1]:-5}
if ((with_pg)) && [[ -z ${QVO_TEST_PG_PORT:-} ]]; then
  exec "$here/../scripts/with-postgres.sh" bash "$0" "$@"
fi
source "$here/lib/cgi-load.sh"
find_programs "$build"
source "$here/../scripts/lib/scratch-server.sh" qvo-datalistbench

build_load_tools

# The condition: 会社名 (COL000000001) contains 東京, in percent-encoded CP932.
tokyo=%93%8C%8B%9E
sorted_query() {
  echo "pg=cdbdatalist&sv_c_tid=$1&sv_fldsort=COL000000001&sv_order=1&sv_row=0&sv_COL000000001=$tokyo"
}
id_query() { echo "pg=cdbdatalist&sv_c_tid=$1&sv_fldsort=ID&sv_order=1&sv_row=$2"; }

# Rows of the result table of a backend, fields joined by "|".
results=()

# The hit count the page shows ("N 件", 件 in CP932, tags and spaces between), or nothing.
hit_count() {
  { LC_ALL=C grep -aoP '[0-9][0-9,]*(?=(<[^>]*>|\s|&nbsp;)*\x8c\x8f)' "$1" || true; } |
    head -1 | tr -d ,
}
seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

# Brings the database to the state of one in use after a fill: SQLite keeps the fill's whole
# write-ahead log, which every new connection reads through until a later write restarts it;
# PostgreSQL has not yet vacuumed and analysed the new rows. Prints what SQLite had left.
settle() {  # DRIVER HOME TABLE_ID
  if [[ $1 == sqlite ]]; then
    local log=$2/qvodata/qvocdb.sqlite-wal
    echo "write-ahead log left: $(($(stat -c %s "$log" 2>/dev/null || echo 0) / 1048576)) MB"
    sqlite3 "$2/qvodata/qvocdb.sqlite" 'PRAGMA wal_checkpoint(TRUNCATE)' >/dev/null
  else
    PGPASSWORD=$QVO_TEST_PG_PASSWORD psql -q -h "$QVO_TEST_PG_HOST" -p "$QVO_TEST_PG_PORT" \
      -U "$QVO_TEST_PG_USER" -d "$QVO_TEST_PG_DBNAME" -c "VACUUM ANALYZE QUVO_TBL$3" >/dev/null
    echo "vacuumed and analysed"
  fi
}

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1 init_args=()
  if [[ $driver == postgresql ]]; then
    init_args=(--driver postgresql --dbs "$QVO_TEST_PG_HOST:$QVO_TEST_PG_PORT"
               --dbname "$QVO_TEST_PG_DBNAME" --dbuser "$QVO_TEST_PG_USER"
               --dbpwd "$QVO_TEST_PG_PASSWORD")
  fi
  "$bin/qvoctl" init "$home" "${init_args[@]}" --admin admin:benchpw --demo >/dev/null

  # Two users per kind of request: the list remembers its sort, condition and last page per
  # user, so the kinds must not share a user, and two clients of one user would wait for
  # each other's store lock.
  local kind login cookies
  declare -A cookie_of
  for kind in sorted idorder paging; do
    cookies=
    for login in "${kind}1" "${kind}2"; do
      "$bin/qvoctl" user add "$home" --login "$login" --password benchpw --name "$login" >/dev/null
      cookies+="${cookies:+|}$("$bin/qvoctl" session "$home" --login "$login")"
    done
    cookie_of[$kind]=$cookies
  done

  local started fill_100k fill_1m settled_100k settled_1m tid
  started=$(date +%s.%N)
  tid=$("$bin/qvoctl" fill "$home" --table 顧客リスト --rows 99750 | awk '{print $NF}')
  fill_100k=$(seconds_since "$started")
  settled_100k=$(settle "$driver" "$home" "$tid")

  serve_home "$home" "$bin/qvoctl"

  # One request as the first user of a kind; the answer must be the list with its grid and
  # the expected hit count (any above 0 when EXPECTED is empty). Sets $hits.
  fetch() {  # KIND QUERY EXPECTED
    curl -s -H "Cookie: ${cookie_of[$1]%%|*}" -o "$work/answer" \
      "http://127.0.0.1:$port/qvocdb.exe?$2"
    hits=$(hit_count "$work/answer")
    if ! grep -qai 'class="grid"' "$work/answer" || [[ -z $hits ]] || ((hits == 0)) ||
      [[ -n $3 && $hits != "$3" ]]; then
      echo "$driver, $2: unexpected answer (hits ${hits:-none}, expected ${3:-some})" >&2
      # The message screen's text, when it is one.
      { grep -ai 'id="msg\(ref\)\?"' "$work/answer" || true; } | sed 's/<[^>]*>//g' |
        iconv -f CP932 -t UTF-8 -c >&2
      exit 1
    fi
  }
  # Peak RSS of one run as the web server starts it, as the first user of the kind.
  rss_of() {  # KIND QUERY
    (cd "$home" && env -i REQUEST_METHOD=GET QUERY_STRING="$2" \
      SCRIPT_FILENAME="$home/qvocdb.exe" HTTP_COOKIE="${cookie_of[$1]%%|*}" \
      /usr/bin/time -f '%M' ./qvocdb.exe 2>&1 >/dev/null | tail -1)
  }
  # Both clients of a kind send QUERY for the set time and a result row is added; sets $ms,
  # the cost per request. With FIRST and STEP each client pages forward ("{row}" in QUERY,
  # FIRST, FIRST + STEP, ...), and the RSS is that of the second page after the first.
  local ms
  measure() {  # KIND QUERY LABEL ROWS BASE_NAME BASE_MS TARGET [FIRST STEP]
    local ratio rss
    ms=$(cost_ms "$(load "/qvocdb.exe?$2" "${cookie_of[$1]}" 2 "$seconds" "${@:8:2}")")
    ratio=$(awk -v a="$ms" -v b="$6" 'BEGIN {
      if (a == "failed" || b == "failed") print "-"; else printf "%.2f", a / b }')
    if (($# == 9)); then
      fetch "$1" "${2/'{row}'/$8}" "$hits"
      rss=$(rss_of "$1" "${2/'{row}'/$(($8 + $9))}")
    else
      rss=$(rss_of "$1" "$2")
    fi
    results+=("$driver|$3|$4|$hits|$ms|$5|$ratio|$7|$rss")
  }

  local trivial_ms p1_100k_ms p1_1m_ms hits
  trivial_ms=$(cost_ms "$(load /trivial.exe "" 2 "$seconds")")
  results+=("$driver|trivial CGI|||$trivial_ms||||")

  local sorted page1 last
  sorted=$(sorted_query "$tid")
  page1=$(id_query "$tid" 0)
  fetch sorted "$sorted" ""
  measure sorted "$sorted" "page 1, 会社名 contains 東京, by 会社名" 100000 \
    trivial "$trivial_ms" "<= 6"
  fetch idorder "$page1" 100000
  measure idorder "$page1" "page 1, ID order" 100000 trivial "$trivial_ms" ""
  p1_100k_ms=$ms

  started=$(date +%s.%N)
  "$bin/qvoctl" fill "$home" --table "$tid" --rows 900000 --seed 2 >/dev/null
  fill_1m=$(seconds_since "$started")
  settled_1m=$(settle "$driver" "$home" "$tid")

  fetch idorder "$page1" 1000000
  measure idorder "$page1" "page 1, ID order" 1000000 "page 1 at 100000" "$p1_100k_ms" "<= 3"
  p1_1m_ms=$ms
  # Each client shows the page at row 500,000, then the next one, and so on.
  fetch paging "$(id_query "$tid" 500000)" 1000000
  measure paging "$(id_query "$tid" '{row}')" "next pages from row 500000, ID order" 1000000 \
    "page 1 at 1000000" "$p1_1m_ms" "<= 1.5" 500000 100
  last=$(id_query "$tid" 999900)
  fetch idorder "$last" 1000000
  measure idorder "$last" "last page, ID order" 1000000 "page 1 at 1000000" "$p1_1m_ms" "<= 1.5"

  stop_server
  echo
  echo "$driver: qvoctl fill took $fill_100k s for 99,750 rows ($settled_100k)," \
    "$fill_1m s for 900,000 more ($settled_1m)"
  printf '%s\n' "backend|page|rows|hits|ms/request|compared with|ratio|target|peak RSS KB" \
    "${results[@]}" | column -t -s '|'
  results=()
}

echo "targets: ratios as shown; peak RSS at most 8192 KB for every page"
bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
