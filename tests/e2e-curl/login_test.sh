#!/usr/bin/env bash
# Through the real lighttpd with curl: a new installation served by `qvoctl serve`, the login
# form, the login post and its cookie, the redirect, a page of qvocdb.exe, and logout.
# Usage: login_test.sh BIN_DIR (where qvoctl, qvo.exe and qvocdb.exe were built).
set -euo pipefail

bin=${1:?usage: login_test.sh BIN_DIR}
fail() { echo "FAIL: $*" >&2; exit 1; }

for program in qvoctl qvo.exe qvocdb.exe; do
  [[ -x $bin/$program ]] || fail "$bin/$program is not built"
done
command -v curl >/dev/null || fail "curl is missing (scripts/install-deps.sh installs it)"
command -v lighttpd >/dev/null || [[ -x /usr/sbin/lighttpd ]] ||
  fail "lighttpd is missing (scripts/install-deps.sh installs it)"

source "$(dirname "$0")/../../scripts/lib/scratch-server.sh" qvo-e2e

home=$work/home
"$bin/qvoctl" init "$home" --admin admin:secret1 >/dev/null
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bin/qvoctl" serve "$home" --port "$port" >"$work/serve.log" 2>&1 &
server_pid=$!
base=http://127.0.0.1:$port
for _ in $(seq 100); do
  curl -s -o /dev/null "$base/qvoimg/" && break
  kill -0 "$server_pid" 2>/dev/null || fail "lighttpd did not start: $(cat "$work/serve.log")"
  sleep 0.1
done

jar=$work/cookies
# The login form answers at the root of the server.
curl -sS -f "$base/" -o "$work/form.html"
grep -q 'NAME="loginid"' "$work/form.html" || fail "no login form at $base/"

# The data directory is never served.
code=$(curl -s -o /dev/null -w '%{http_code}' "$base/qvodata/app")
[[ $code == 403 ]] || fail "qvodata/app answered $code"

# A login post from another site's page is refused even with the right password.
curl -sS -D "$work/foreign.h" -o "$work/foreign.html" -H 'Origin: http://evil.example' \
  --data 'loginid=admin&password=secret1&s_login=x' "$base/qvo.exe"
grep -qi '^Set-Cookie' "$work/foreign.h" && fail "a foreign login post set a cookie"
grep -q 'NAME="loginid"' "$work/foreign.html" || fail "no login form after a foreign post"

# A wrong password gives the form again and no cookie. Posts carry the Origin a browser sends.
curl -sS -c "$jar" -D "$work/wrong.h" -o "$work/wrong.html" -H "Origin: $base" \
  --data 'loginid=admin&password=wrong&s_login=x' "$base/qvo.exe"
grep -qi '^Set-Cookie' "$work/wrong.h" && fail "a wrong password set a cookie"
grep -q 'NAME="loginid"' "$work/wrong.html" || fail "no login form after a wrong password"

# The login sets the session cookie and redirects; curl follows with the cookie.
curl -sS -c "$jar" -b "$jar" -D "$work/login.h" -o "$work/top.html" -L -H "Origin: $base" \
  --data 'loginid=admin&password=secret1&s_login=x' "$base/qvo.exe"
grep -q '^HTTP/1.1 302' "$work/login.h" || fail "login did not redirect: $(cat "$work/login.h")"
grep -qi '^Set-Cookie: qvosessin=[^;]*; HttpOnly; SameSite=Strict; Path=/' "$work/login.h" ||
  fail "no session cookie: $(cat "$work/login.h")"
grep -q 'HREF="qvocdb.exe"' "$work/top.html" || fail "the top page does not lead to qvocdb.exe"

# qvocdb.exe knows the session: it answers itself and does not send the browser to the login.
# An unknown page gets the message screen with the catalogue text of -10110 (Shift_JIS bytes).
code=$(curl -s -b "$jar" -D "$work/cdb.h" -o "$work/cdb.html" -w '%{http_code}' \
  "$base/qvocdb.exe?pg=nosuchpage")
[[ $code == 200 ]] || fail "qvocdb.exe answered $code"
unknown_page=$(grep -a '^-10110=' "$home/qvolocal.jp/message" | cut -d, -f2- | tr -d '\r')
[[ -n $unknown_page ]] || fail "no catalogue text for -10110"
grep -qaF -- "$unknown_page" "$work/cdb.html" || fail "qvocdb.exe: $(head -c 300 "$work/cdb.html")"
# Without a page name it answers the frame set of the head, index and main panes.
code=$(curl -s -b "$jar" -o "$work/frame.html" -w '%{http_code}' "$base/qvocdb.exe")
[[ $code == 200 ]] || fail "qvocdb.exe frame answered $code"
for pane in head menu main; do
  grep -qai "<frame[^>]*name=\"$pane\"" "$work/frame.html" ||
    fail "the frame set has no $pane pane: $(head -c 300 "$work/frame.html")"
done

# Logout clears the cookie; qvocdb.exe then redirects to the login program.
curl -sS -b "$jar" -c "$jar" -D "$work/logout.h" -o /dev/null "$base/qvo.exe?cmd=logout"
grep -q '^HTTP/1.1 302' "$work/logout.h" || fail "logout did not redirect"
[[ -z $(find "$home/qvodata/session" -type f ! -name '*.lk') ]] || fail "the session file is left"
code=$(curl -s -b "$jar" -D "$work/after.h" -o /dev/null -w '%{http_code}' "$base/qvocdb.exe")
[[ $code == 302 ]] && grep -qi '^Location: .*qvo.exe' "$work/after.h" ||
  fail "qvocdb.exe after logout answered $code"
echo "PASS"
