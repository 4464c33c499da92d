#!/usr/bin/env bash
# Through Debian's apache2 with the README's own configuration fragment (taken from README.md,
# only the installation path replaced): a demo installation, the login through qvo.exe, the
# frame set, the head bar and the table index, every image those pages ask for, and the data
# directories and the database refused.
# Usage: apache_test.sh BIN_DIR README (BIN_DIR: where qvoctl, qvo.exe and qvocdb.exe were built).
set -euo pipefail
# The pages are Shift_JIS: byte-wise patterns.
export LC_ALL=C

bin=${1:?usage: apache_test.sh BIN_DIR README}
readme=${2:?usage: apache_test.sh BIN_DIR README}
apache=/usr/sbin/apache2
modules=/usr/lib/apache2/modules
fail() {
  echo "FAIL: $*" >&2
  [[ -s ${work:-}/apache/error.log ]] && sed 's/^/apache: /' "$work/apache/error.log" >&2
  exit 1
}

for program in qvoctl qvo.exe qvocdb.exe; do
  [[ -x $bin/$program ]] || fail "$bin/$program is not built"
done
[[ -x $apache ]] || fail "apache2 is missing (scripts/install-deps.sh installs it)"
command -v curl >/dev/null || fail "curl is missing (scripts/install-deps.sh installs it)"

source "$(dirname "$0")/../../scripts/lib/scratch-server.sh" qvo-apache

# The fragment of the README's Apache block, for an installation in $home.
home=$work/home
fragment=$(awk '/^```apache$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme")
[[ $fragment == *"/srv/qvocdb"* ]] || fail "no Apache fragment in $readme"
mkdir "$work/apache" "$work/docroot"
printf '%s\n' "${fragment//\/srv\/qvocdb/$home}" >"$work/apache/qvocdb.conf"

password=apache-test-pw
"$bin/qvoctl" init "$home" --admin "admin:$password" --demo >/dev/null
# A data/ directory with a file, so that a refusal cannot be a mere "not found".
mkdir "$home/data"
echo private >"$home/data/probe.txt"

# Apache runs no CGI program as root: as root the children become www-data, who then needs
# the installation and a way into it.
run_as=()
if (($(id -u) == 0)); then
  chown -R www-data:www-data "$home"
  chmod 755 "$work"
  run_as=("User www-data" "Group www-data")
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base=http://127.0.0.1:$port
cat >"$work/apache/httpd.conf" <<EOF
ServerRoot $work/apache
DefaultRuntimeDir $work/apache
PidFile $work/apache/httpd.pid
ErrorLog $work/apache/error.log
LogLevel warn
Listen 127.0.0.1:$port
ServerName 127.0.0.1:$port
$(printf '%s\n' "${run_as[@]}")
LoadModule mpm_prefork_module $modules/mod_mpm_prefork.so
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule alias_module $modules/mod_alias.so
LoadModule cgi_module $modules/mod_cgi.so
LoadModule dir_module $modules/mod_dir.so
LoadModule mime_module $modules/mod_mime.so
StartServers 2
MinSpareServers 1
MaxSpareServers 4
TypesConfig /etc/mime.types
DocumentRoot $work/docroot
# As Debian's apache2.conf: nothing is served unless a block grants it.
<Directory />
    AllowOverride None
    Require all denied
</Directory>
Include $work/apache/qvocdb.conf
EOF
"$apache" -f "$work/apache/httpd.conf" -t >"$work/apache/check.log" 2>&1 ||
  fail "apache2 refuses the configuration: $(cat "$work/apache/check.log")"
# A session of its own: on TERM Apache signals its whole process group, which must not be ours.
setsid "$apache" -f "$work/apache/httpd.conf" -DFOREGROUND &
server_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "$base/" && break
  kill -0 "$server_pid" 2>/dev/null || fail "apache2 did not start"
  sleep 0.1
done

# Every "/qvoimg/..." that a page refers to answers with an image.
expect_images() {
  local page=$1 found=0 image type
  for image in $(grep -ao '"/qvoimg/[^"]*"' "$page" | tr -d '"' | sort -u || true); do
    type=$(curl -s -o /dev/null -w '%{http_code} %{content_type}' "$base$image")
    [[ $type == "200 image/"* ]] || fail "$image (from $(basename "$page")) answered $type"
    found=$((found + 1))
  done
  ((found > 0)) || fail "$(basename "$page") refers to no image"
}

jar=$work/cookies
curl -sS -f "$base/qvo/" -o "$work/login.html" || fail "no page at $base/qvo/"
grep -q 'NAME="loginid"' "$work/login.html" || fail "no login form at $base/qvo/"
expect_images "$work/login.html"

# The login posted as a browser posts the form: from a page of this server.
curl -sS -c "$jar" -b "$jar" -D "$work/login.h" -o /dev/null \
  -H "Origin: $base" -e "$base/qvo/" \
  --data "loginid=admin&password=$password&s_login=x" "$base/qvo/qvo.exe"
grep -q '^HTTP/1.1 302' "$work/login.h" || fail "login did not redirect: $(cat "$work/login.h")"
grep -qi '^Set-Cookie: qvosessin=' "$work/login.h" || fail "no session cookie"

code=$(curl -s -b "$jar" -o "$work/frame.html" -w '%{http_code}' "$base/qvo/qvocdb.exe")
[[ $code == 200 ]] || fail "the frame set answered $code"
expect_images "$work/frame.html"

# The head bar and the table index, at the addresses the frame set gives them.
for pane in head menu; do
  src=$(grep -aio "<frame[^>]*name=\"$pane\"[^>]*>" "$work/frame.html" |
    grep -aio 'src="[^"]*"' | head -1 | cut -d'"' -f2 | sed 's/&amp;/\&/g' || true)
  [[ -n $src ]] || fail "the frame set has no $pane pane: $(head -c 400 "$work/frame.html")"
  code=$(curl -s -b "$jar" -o "$work/$pane.html" -w '%{http_code}' "$base/qvo/$src")
  [[ $code == 200 ]] || fail "the $pane pane ($src) answered $code"
  expect_images "$work/$pane.html"
done
grep -qa 'pg=cdbdatalist' "$work/menu.html" || fail "the table index lists no table"

for refused in qvo/qvodata/app qvo/qvodata/qvocdb.sqlite qvo/qvodata/ qvo/data/probe.txt; do
  code=$(curl -s -o "$work/refused" -w '%{http_code}' "$base/$refused")
  [[ $code == 403 ]] || fail "/$refused answered $code"
done
echo "PASS"
