#!/usr/bin/env bash
# Requests per second through lighttpd with 2 concurrent clients for (a) a trivial C++ CGI
# that prints a fixed page and (b) qvocdb.exe answering a logged-in request for an unknown
# page, their cost per request compared, and the peak RSS of one qvocdb.exe run.
# Usage: bench/cgi_bench.sh BUILD_DIR [SECONDS]. Installs nothing.
set -euo pipefail

build=${1:?usage: cgi_bench.sh BUILD_DIR [SECONDS]}
seconds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build/bin" && pwd)
for program in qvoctl qvocdb.exe; do
  [[ -x $bin/$program ]] || { echo "$bin/$program is not built" >&2; exit 1; }
done
command -v lighttpd >/dev/null || [[ -x /usr/sbin/lighttpd ]] ||
  { echo "lighttpd is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qvo-cgibench.XXXXXX")
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

home=$work/home
"$bin/qvoctl" init "$home" --admin admin:benchpw >/dev/null
cookie=$("$bin/qvoctl" session "$home" --login admin)

# (a) the floor: a C++ CGI built as the programs are, printing a fixed page.
cat >"$work/trivial.cc" <<'CGI'
#include <cstdio>
int main() {
  fputs("Content-Type: text/html; charset=Shift_JIS\n\n<html><body>fixed page</body></html>\n",
        stdout);
  return 0;
}
CGI
c++ -O2 -o "$home/trivial.exe" "$work/trivial.cc"
c++ -O2 -pthread -o "$work/client" "$here/cgi_load_client.cc"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bin/qvoctl" serve "$home" --port "$port" >"$work/serve.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/trivial.exe" && break
  sleep 0.1
done

# The unknown page must be answered by qvocdb.exe itself, logged in (no redirect).
check=$(curl -s -H "Cookie: $cookie" "http://127.0.0.1:$port/qvocdb.exe?pg=nosuchpage")
[[ $check == *"error [-10110]"* ]] || { echo "unexpected answer: $check" >&2; exit 1; }

run() { "$work/client" 127.0.0.1 "$port" "$1" "$2" 2 "$seconds"; }
trivial=$(run /trivial.exe "")
qvocdb=$(run "/qvocdb.exe?pg=nosuchpage" "$cookie")
echo "(a) trivial CGI:            $trivial"
echo "(b) qvocdb.exe unknown page: $qvocdb"
rps_a=$(awk '{print $8}' <<<"$trivial")
rps_b=$(awk '{print $8}' <<<"$qvocdb")
awk -v a="$rps_a" -v b="$rps_b" 'BEGIN {
  printf "cost per request: (a) %.3f ms, (b) %.3f ms, ratio (b)/(a) %.2f (target at most 2)\n",
         1000 / a, 1000 / b, a / b }'

# Peak RSS of one run, as the web server starts it.
rss=$(cd "$home" && env -i REQUEST_METHOD=GET QUERY_STRING=pg=nosuchpage \
  SCRIPT_FILENAME="$home/qvocdb.exe" HTTP_COOKIE="$cookie" \
  /usr/bin/time -f '%M' ./qvocdb.exe 2>&1 >/dev/null | tail -1)
echo "peak RSS of one qvocdb.exe run: ${rss} KB"
