#!/usr/bin/env bash
# The entry screen of a row (pg=cdbdataentry) of the demo table 顧客リスト (9 user columns)
# through lighttpd with 2 concurrent clients, each logged in as a user of its own, against a
# trivial C++ CGI measured in the same run:
#   100,000 rows: opening an existing row (target: at most 3 times the trivial CGI's cost per
#     request); saving it changed, every field of its form posted as a browser posts it and
#     answered by the redirect to the list (target: at most 4 times);
#   1,000,000 rows: opening a row, and the steps to the row after and before it in the order
#     of the data list (targets: at most 1.5 times opening the row);
#   the peak RSS of one run of each request (target: at most 8 MB), and the time of the fills.
# SQLite always; with --pg PostgreSQL too, on a throwaway server (scripts/with-postgres.sh).
# Usage: bench/dataentry_bench.sh BUILD_DIR [SECONDS] [--pg]. Installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/backend.sh"
parse_bench_args "$0" "$@"
source "$here/lib/cgi-load.sh"
find_programs "$build"
source "$here/../scripts/lib/scratch-server.sh" qvo-dataentrybench

build_load_tools

# The value a save gives 会社名 (COL000000001), and its CP932 form in the row's page.
saved_name=ベンチ保存
saved_name_cp932=$(iconv -f UTF-8 -t CP932 <<<"$saved_name")

# Rows of the result table of a backend, fields joined by "|".
results=()

entry_query() { echo "pg=cdbdataentry&init=1&ds_tid=$1&sv_cdbid=$2&sv_bpg=cdbdatalist"; }
step_query() { echo "pg=cdbdataentry&dispmd=$3&ds_tid=$1&sv_cdbid=$2&sv_bpg=cdbdatalist"; }

# The row key the form in an answer holds.
form_row() { { LC_ALL=C grep -aoP 'NAME="sv_cdbid" VALUE="\K[^"]*' "$1" || true; } | head -1; }

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1
  init_installation "$driver" "$home"

  # Users of their own per kind of request: the entry keeps its form per user, and two
  # clients of one user would wait for each other's store lock.
  add_users_per_kind "$home" open save step

  local tid filled fill_100k
  fill_table "$driver" "$home" 顧客リスト 99750
  fill_100k=$filled
  # The key of the row at a position in ID order.
  row_at() { sql_rows "$driver" "$home" "SELECT ID FROM QUVO_TBL$tid ORDER BY ID LIMIT 1 OFFSET $1"; }

  serve_home "$home" "$bin/qvoctl"

  # One request as every user of a kind, as a browser sends it; the answer and status of the
  # first user are left in $work/answer and $work/status.answer.
  get_as() {  # KIND QUERY
    local cookie user_cookies out=answer
    IFS='|' read -ra user_cookies <<<"${cookie_of[$1]}"
    for cookie in "${user_cookies[@]}"; do
      curl -s -H "Cookie: $cookie" -o "$work/$out" -w '%{http_code}' \
        "http://127.0.0.1:$port/qvocdb.exe?$2" >"$work/status.$out"
      out=answer.other
    done
  }
  fail() {  # WHAT
    echo "$driver: $1" >&2
    message_text "$work/answer" >&2
    exit 1
  }
  # The answer must be the form of a row: ROW, or any row but ROW with "other".
  expect_form() {  # ROW [other]
    local shown
    shown=$(form_row "$work/answer")
    if [[ -z $shown || ${2:-} == other && $shown == "$1" || ${2:-} != other && $shown != "$1" ]]
    then
      fail "the form of ${2:+$2 }row $1 was expected, it holds row ${shown:-none}"
    fi
  }

  # Both clients of a kind send QUERY for the set time and a result row is added; sets $ms,
  # the cost per request. An answer counts when its status is STATUS.
  local ms
  measure() {  # KIND QUERY LABEL ROWS BASE_NAME BASE_MS TARGET [STATUS]
    local ratio rss
    ms=$(cost_ms "$(load_expecting "${8:-200}" "/qvocdb.exe?$2" "${cookie_of[$1]}" 2 "$seconds")")
    ratio=$(cost_ratio "$ms" "$6")
    rss=$(rss_of "$home" "${cookie_of[$1]%%|*}" "$2")
    results+=("$driver|$3|$4|$ms|$5|$ratio|$7|$rss")
  }

  local trivial_ms open_1m_ms
  trivial_ms=$(cost_ms "$(load /trivial.exe "" 2 "$seconds")")
  results+=("$driver|trivial CGI||$trivial_ms||||")

  local row open save
  row=$(row_at 50000)
  open=$(entry_query "$tid" "$row")
  get_as open "$open"
  expect_form "$row"
  measure open "$open" "open a row" 100000 trivial "$trivial_ms" "<= 3"

  # The save posts what the form of the opened row holds, with 会社名 changed; the row must
  # keep its key and hold the new name.
  row=$(row_at 60000)
  get_as save "$(entry_query "$tid" "$row")"
  save=$(python3 "$here/lib/form_query.py" "$work/answer" s_ok "sv_COL000000001=$saved_name")
  get_as save "$save"
  [[ $(<"$work/status.answer") == 302 ]] || fail "the save answered $(<"$work/status.answer")"
  get_as save "$(entry_query "$tid" "$row")"
  expect_form "$row"
  grep -qaF "value=\"$saved_name_cp932\"" "$work/answer" ||
    fail "after the save, row $row does not hold 会社名 $saved_name"
  measure save "$save" "save a changed row" 100000 trivial "$trivial_ms" "<= 4" 302

  fill_table "$driver" "$home" "$tid" 900000 2

  row=$(row_at 500000)
  open=$(entry_query "$tid" "$row")
  get_as open "$open"
  expect_form "$row"
  measure open "$open" "open a row" 1000000 trivial "$trivial_ms" ""
  open_1m_ms=$ms
  # The steps come from the data list, whose store each user holds once it was opened.
  get_as step "pg=cdbdatalist&init=1&sv_c_tid=$tid"
  local direction step
  for direction in next prev; do
    step=$(step_query "$tid" "$row" "$direction")
    get_as step "$step"
    expect_form "$row" other
    measure step "$step" "$direction row" 1000000 "open at 1000000" "$open_1m_ms" "<= 1.5"
  done

  stop_server
  echo
  echo "$driver: qvoctl fill took $fill_100k, then $filled"
  print_results "backend|request|rows|ms/request|compared with|ratio|target|peak RSS KB" \
    "${results[@]}"
  results=()
}

echo "targets: ratios as shown; peak RSS at most 8192 KB for every request"
bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
