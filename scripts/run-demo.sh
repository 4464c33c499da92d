#!/usr/bin/env bash
# Serves the demo installation ./instance on http://127.0.0.1:8080/, creating it with an
# administrator and the demo content (users, groups, tables) on first use.
# Usage: run-demo.sh BUILD_DIR
set -euo pipefail

build=${1:-build}
instance=instance
url=http://127.0.0.1:8080/qvo.exe

if [[ ! -e $instance/qvodata/app ]]; then
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 12)
  # Through standard input: a password on the command line shows in ps.
  printf '%s\n' "$password" |
    "$build/bin/qvoctl" init "$instance" --admin admin --password-file - --demo
  echo
  echo "Open $url and log in with the password $password as one of"
  echo "  admin   system administrator"
  echo "  tanaka  田中 一郎, 営業部 (sees only 顧客リスト)"
  echo "  suzuki  鈴木 花子, 経理部 (sees 顧客リスト and 経費精算)"
  echo "  sato    佐藤 健, 営業部, administrator"
  echo "(shown only now; add users with: $build/bin/qvoctl user add $instance ...)"
else
  echo "Open $url and log in as admin or a demo user"
  echo "(password shown when ./$instance was created)"
fi
# The demo serves what was just built: programs, templates, catalogues and images.
cp "$build"/bin/*.exe "$instance"/
for folder in qvopage qvolocal.jp qvoimg; do
  if [[ -d install/$folder ]]; then cp -r "install/$folder/." "$instance/$folder/"; fi
done
echo "Stop the server with Ctrl-C."
exec "$build/bin/qvoctl" serve "$instance" --port 8080
