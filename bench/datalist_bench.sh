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
source "$here/lib/backend.sh"
parse_bench_args "$0" "$@"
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

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1
  init_installation "$driver" "$home"

  # Users of their own per kind of request: the list remembers its sort, condition and last
  # page per user, and two clients of one user would wait for each other's store lock.
  add_users_per_kind "$home" sorted idorder paging

  local tid filled fill_100k
  fill_table "$driver" "$home" 顧客リスト 99750
  fill_100k=$filled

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
      message_text "$work/answer" >&2
      exit 1
    fi
  }
  # Peak RSS of one run as the web server starts it, as the first user of the kind.
  rss_as() {  # KIND QUERY
    rss_of "$home" "${cookie_of[$1]%%|*}" "$2"
  }
  # Both clients of a kind send QUERY for the set time and a result row is added; sets $ms,
  # the cost per request. With FIRST and STEP each client pages forward ("{row}" in QUERY,
  # FIRST, FIRST + STEP, ...), and the RSS is that of the second page after the first.
  local ms
  measure() {  # KIND QUERY LABEL ROWS BASE_NAME BASE_MS TARGET [FIRST STEP]
    local ratio rss
    ms=$(cost_ms "$(load "/qvocdb.exe?$2" "${cookie_of[$1]}" 2 "$seconds" "${@:8:2}")")
    ratio=$(cost_ratio "$ms" "$6")
    if (($# == 9)); then
      fetch "$1" "${2/'{row}'/$8}" "$hits"
      rss=$(rss_as "$1" "${2/'{row}'/$(($8 + $9))}")
    else
      rss=$(rss_as "$1" "$2")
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

  fill_table "$driver" "$home" "$tid" 900000 2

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
  echo "$driver: qvoctl fill took $fill_100k, then $filled"
  print_results "backend|page|rows|hits|ms/request|compared with|ratio|target|peak RSS KB" \
    "${results[@]}"
  results=()
}

echo "targets: ratios as shown; peak RSS at most 8192 KB for every page"
bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
