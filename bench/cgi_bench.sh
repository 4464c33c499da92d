#!/usr/bin/env bash
# Requests per second through lighttpd with 2 concurrent clients for a trivial C++ CGI that
# prints a fixed page and for logged-in requests of qvocdb.exe: an unknown page, the frame
# set, the head bar and the table index of a demo installation made with 50 tables; the
# cost per request of each page compared with the trivial CGI (target: at most 2 times),
# and the peak RSS of one run of each page.
# Usage: bench/cgi_bench.sh BUILD_DIR [SECONDS]. Installs nothing.
set -euo pipefail

build=${1:?usage: cgi_bench.sh BUILD_DIR [SECONDS]}
seconds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/cgi-load.sh"
find_programs "$build"
source "$here/../scripts/lib/scratch-server.sh" qvo-cgibench

home=$work/home
"$bin/qvoctl" init "$home" --admin admin:benchpw --demo --demo-tables 50 >/dev/null
cookie=$("$bin/qvoctl" session "$home" --login admin)

build_load_tools
serve_home "$home" "$bin/qvoctl"

# Each page must be answered by qvocdb.exe itself, logged in (no redirect), with its content.
# The unknown page shows the catalogue text of -10110, or the plain answer when the message
# screen cannot be drawn.
unknown_text=$(grep -a '^-10110=' "$home/qvolocal.jp/message" | cut -d, -f2- | tr -d '\r')
expect() {  # QUERY WHAT CHECK...
  local query=$1 what=$2
  shift 2
  curl -s -H "Cookie: $cookie" -o "$work/answer" "http://127.0.0.1:$port/qvocdb.exe$query"
  "$@" "$work/answer" || { echo "$what: unexpected answer: $(head -c 400 "$work/answer")" >&2; exit 1; }
}
has_unknown_message() { grep -qaF -e "$unknown_text" -e 'error [-10110]' "$1"; }
has_frames() { grep -qai '<frame[^>]*name="main"' "$1"; }
has_user_name() { grep -qai 'id="uname"' "$1"; }
has_50_tables() { (($(grep -aoi 'data-tid="' "$1" | wc -l) >= 50)); }
expect "?pg=nosuchpage" "unknown page" has_unknown_message
expect "" "frame set" has_frames
expect "?pg=cdbhd" "head bar" has_user_name
expect "?pg=cdbtidx" "table index" has_50_tables
tables=$(grep -aoi 'data-tid="' "$work/answer" | wc -l)

run() { load "$1" "$2" 2 "$seconds"; }
trivial=$(run /trivial.exe "")
rps_trivial=$(awk '{print $8}' <<<"$trivial")
echo "trivial CGI:                 $trivial"
pages=("pg=nosuchpage" "" "pg=cdbhd" "pg=cdbtidx")
names=("unknown page" "frame set" "head bar" "table index ($tables tables)")
for i in "${!pages[@]}"; do
  query=${pages[$i]}
  result=$(run "/qvocdb.exe${query:+?$query}" "$cookie")
  printf '%-28s %s\n' "qvocdb.exe ${names[$i]}:" "$result"
  awk -v a="$rps_trivial" -v b="$(awk '{print $8}' <<<"$result")" 'BEGIN {
    printf "  cost per request: trivial %.3f ms, page %.3f ms, ratio %.2f (target at most 2)\n",
           1000 / a, 1000 / b, a / b }'
done

# Peak RSS of one run of each page, as the web server starts it.
for i in "${!pages[@]}"; do
  rss=$(cd "$home" && env -i REQUEST_METHOD=GET QUERY_STRING="${pages[$i]}" \
    SCRIPT_FILENAME="$home/qvocdb.exe" HTTP_COOKIE="$cookie" \
    /usr/bin/time -f '%M' ./qvocdb.exe 2>&1 >/dev/null | tail -1)
  echo "peak RSS of one qvocdb.exe run, ${names[$i]}: ${rss} KB"
done
