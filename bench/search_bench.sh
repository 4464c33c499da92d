#!/usr/bin/env bash
# The result list of the search form (pg=cdbsearchlist) of the demo table 顧客リスト through
# lighttpd with 2 concurrent clients, each logged in as a user of its own, against a trivial
# C++ CGI measured in the same run: 100,000 rows, page 1 of the rows whose 会社名 contains
# 東京, whose 次回商談日 lies in 2020 to 2024 and whose 商談金額 lies from 1,000 to 999,999,
# hit count included, as the form's OK leaves them in each user's search store: its first
# display (the hits counted) and its display again (target: at most 6 times the trivial
# CGI's cost per request on SQLite), and the peak RSS of one run (target: at most 8 MB).
# The search is posted as the form's page posts it.
# SQLite always; with --pg PostgreSQL too, on a throwaway server (scripts/with-postgres.sh).
# Usage: bench/search_bench.sh BUILD_DIR [SECONDS] [--pg]. Installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/backend.sh"
parse_bench_args "$0" "$@"
source "$here/lib/cgi-load.sh"
find_programs "$build"
source "$here/../scripts/lib/scratch-server.sh" qvo-searchbench

build_load_tools

# The conditions, by field of the form: 会社名 (COL000000001), 次回商談日 (COL000000007) and
# 商談金額 (COL000000006).
conditions=(sv_COL000000001=東京
            sv_sCOL000000007.1=2020 sv_sCOL000000007.2=01 sv_sCOL000000007.3=01
            sv_eCOL000000007.1=2024 sv_eCOL000000007.2=12 sv_eCOL000000007.3=31
            sv_sCOL000000006=1000 sv_eCOL000000006=999999)
count_sql() {  # TABLE_ID
  echo "SELECT COUNT(*) FROM QUVO_TBL$1 WHERE COL000000001 LIKE '%東京%'" \
    "AND COL000000007 BETWEEN '20200101' AND '20241231'" \
    "AND COL000000006 BETWEEN 1000 AND 999999"
}
# The hits the database itself counts. SQLite's own LIKE reads the CP932 text as UTF-8 and
# misses matches after some bytes, so its count decodes the names first.
expected_hits() {  # DRIVER HOME TABLE_ID
  if [[ $1 == postgresql ]]; then
    PGCLIENTENCODING=UTF8 sql_rows postgresql "$2" "$(count_sql "$3")"
    return
  fi
  python3 - "$2/qvodata/qvocdb.sqlite" "QUVO_TBL$3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.text_factory = bytes
rows = db.execute(f"SELECT COL000000001 FROM {sys.argv[2]} WHERE COL000000007 BETWEEN "
                  "'20200101' AND '20241231' AND COL000000006 BETWEEN 1000 AND 999999")
print(sum(1 for (name,) in rows if name is not None and "東京" in name.decode("cp932")))
PY
}

# Rows of the result table of a backend, fields joined by "|".
results=()

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1
  init_installation "$driver" "$home"
  # Each client a user of its own: the search and the list are kept per user.
  add_users_per_kind "$home" search

  local tid filled expected
  fill_table "$driver" "$home" 顧客リスト 99750
  expected=$(expected_hits "$driver" "$home" "$tid")

  serve_home "$home" "$bin/qvoctl"
  fail() {  # WHAT
    echo "$driver: $1" >&2
    message_text "$work/answer" >&2
    exit 1
  }
  # Every user of the kind opens the form, posts the conditions with OK and must be sent to
  # the result list.
  local cookie user_cookies query location
  IFS='|' read -ra user_cookies <<<"${cookie_of[search]}"
  for cookie in "${user_cookies[@]}"; do
    curl -s -i -H "Cookie: $cookie" -o "$work/answer" \
      "http://127.0.0.1:$port/qvocdb.exe?pg=cdbsearch&init=1&ds_tid=$tid"
    query=$(python3 "$here/lib/form_query.py" "$work/answer" s_ok "${conditions[@]}")
    location=$(curl -s -o "$work/answer" -w '%{redirect_url}' -H "Cookie: $cookie" \
      "http://127.0.0.1:$port/qvocdb.exe?$query")
    [[ $location == *"pg=cdbsearchlist&sv_c_tid=$tid&init=1" ]] ||
      fail "the search was not sent to its result list (${location:-no redirect})"
  done
  local result="pg=cdbsearchlist&sv_c_tid=$tid&init=1" hits
  curl -s -H "Cookie: ${user_cookies[0]}" -o "$work/answer" \
    "http://127.0.0.1:$port/qvocdb.exe?$result"
  hits=$(hit_count "$work/answer")
  [[ -n $hits && $hits == "$expected" ]] ||
    fail "the result list shows ${hits:-no} hits, the database counts $expected"

  local trivial_ms ms label again="pg=cdbsearchlist&sv_c_tid=$tid"
  trivial_ms=$(cost_ms "$(load /trivial.exe "" 2 "$seconds")")
  results+=("$driver|trivial CGI|||$trivial_ms||||")
  label="page 1, 会社名 ~ 東京, 次回商談日 2020-2024, 商談金額 1000-999999"
  # The list as the form's OK opens it: "init" starts the list afresh, so every request
  # counts the hits again.
  ms=$(cost_ms "$(load "/qvocdb.exe?$result" "${cookie_of[search]}" 2 "$seconds")")
  results+=("$driver|$label, first display|100000|$hits|$ms|trivial|$(cost_ratio "$ms" "$trivial_ms")||$(rss_of "$home" "${user_cookies[0]}" "$result")")
  # The list shown again (back from a row, a reload): the count of the unchanged table is
  # the one the list keeps.
  ms=$(cost_ms "$(load "/qvocdb.exe?$again" "${cookie_of[search]}" 2 "$seconds")")
  results+=("$driver|$label, shown again|100000|$hits|$ms|trivial|$(cost_ratio "$ms" "$trivial_ms")|<= 6|$(rss_of "$home" "${user_cookies[0]}" "$again")")

  stop_server
  echo
  echo "$driver: qvoctl fill took $filled"
  print_results "backend|page|rows|hits|ms/request|compared with|ratio|target|peak RSS KB" \
    "${results[@]}"
  results=()
}

echo "targets: ratio as shown on SQLite; peak RSS at most 8192 KB"
bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
