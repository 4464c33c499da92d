# Sourced by the CGI benchmarks: the programs of a build, the floor every page is compared
# with (a trivial C++ CGI built as the programs are, printing a fixed page), the load client,
# and an installation served by `qvoctl serve` on a free loopback port. The functions that
# make files use the scratch folder of scripts/lib/scratch-server.sh.
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Sets $bin to the programs folder of BUILD; exits when a program or lighttpd is missing.
find_programs() {  # BUILD
  bin=$(cd "$1/bin" && pwd)
  for program in qvoctl qvocdb.exe; do
    [[ -x $bin/$program ]] || { echo "$bin/$program is not built" >&2; exit 1; }
  done
  command -v lighttpd >/dev/null || [[ -x /usr/sbin/lighttpd ]] ||
    { echo "lighttpd is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
}

# Builds $work/trivial.exe and $work/client.
build_load_tools() {
  cat >"$work/trivial.cc" <<'CGI'
#include <cstdio>
int main() {
  fputs("Content-Type: text/html; charset=Shift_JIS\n\n<html><body>fixed page</body></html>\n",
        stdout);
  return 0;
}
CGI
  c++ -O2 -o "$work/trivial.exe" "$work/trivial.cc"
  c++ -O2 -pthread -o "$work/client" "$bench_dir/cgi_load_client.cc"
}

# Serves the installation HOME with the trivial CGI beside its programs; sets $port and
# $server_pid (stopped on exit by scratch-server.sh, or earlier by stop_server).
serve_home() {  # HOME QVOCTL
  cp "$work/trivial.exe" "$1/trivial.exe"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$2" serve "$1" --port "$port" >"$work/serve.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/trivial.exe" && return 0
    sleep 0.1
  done
  echo "the server did not start: $(cat "$work/serve.log")" >&2
  exit 1
}

stop_server() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

# THREADS clients send PATH for SECONDS (cgi_load_client.cc tells the arguments).
load() {  # PATH COOKIES THREADS SECONDS [FIRST STEP]
  "$work/client" 127.0.0.1 "$port" "$@"
}

# As load, for a request whose right answer has the status CODE instead of 200.
load_expecting() {  # CODE PATH COOKIES THREADS SECONDS [FIRST STEP]
  "$work/client" --status "$1" 127.0.0.1 "$port" "${@:2}"
}

# Milliseconds per request of a load result, or "failed" when any request failed.
cost_ms() { awk '{ if ($4 > 0) print "failed"; else printf "%.2f", 1000 / $8 }' <<<"$1"; }

# Peak RSS in KB of one run of qvocdb.exe of HOME as the web server starts it.
rss_of() {  # HOME COOKIE QUERY
  (cd "$1" && env -i REQUEST_METHOD=GET QUERY_STRING="$3" SCRIPT_FILENAME="$1/qvocdb.exe" \
    HTTP_COOKIE="$2" /usr/bin/time -f '%M' ./qvocdb.exe 2>&1 >/dev/null | tail -1)
}

# The text of the message screen in the answer FILE, when it is one, in UTF-8.
message_text() {  # FILE
  { grep -ai 'id="msg\(ref\)\?"' "$1" || true; } | sed 's/<[^>]*>//g' | iconv -f CP932 -t UTF-8 -c
}

# The hit count a list page in FILE shows ("N 件", 件 in CP932, tags and spaces between), or
# nothing.
hit_count() {  # FILE
  { LC_ALL=C grep -aoP '[0-9][0-9,]*(?=(<[^>]*>|\s|&nbsp;)*\x8c\x8f)' "$1" || true; } |
    head -1 | tr -d ,
}

# A cost per request divided by another, or "-" when either failed.
cost_ratio() {  # MS BASE_MS
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a == "failed" || b == "failed") print "-"; else printf "%.2f", a / b }'
}

# The result table of a backend: a header and rows, fields joined by "|".
print_results() {  # HEADER ROWS...
  printf '%s\n' "$@" | column -t -s '|'
}
