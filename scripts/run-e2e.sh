#!/usr/bin/env bash
# Runs the browser tests in e2e/ (headless chromium driven by playwright-core) against the
# programs of BUILD_DIR, each test file with its own demo installation served by
# `qvoctl serve` on a free loopback port. Screenshots go to $E2E_OUT (default
# BUILD_DIR/e2e-output). Installs nothing but e2e/node_modules (`npm ci`) when it is missing
# or older than e2e/package-lock.json. Usage: run-e2e.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: run-e2e.sh BUILD_DIR}
fail() { echo "run-e2e: $*" >&2; exit 1; }
cd "$(dirname "$0")/.."

[[ -d $build/bin ]] || fail "$build/bin does not exist: build first"
bin=$(cd "$build/bin" && pwd)
for program in qvoctl qvo.exe qvocdb.exe; do
  [[ -x $bin/$program ]] || fail "$bin/$program is not built"
done
chromium=${CHROMIUM:-/usr/bin/chromium}
[[ -x $chromium ]] || fail "$chromium is missing (scripts/install-deps.sh installs it)"
command -v node >/dev/null || fail "node is missing (scripts/install-deps.sh installs it)"
command -v npm >/dev/null || fail "npm is missing (scripts/install-deps.sh installs it)"
command -v lighttpd >/dev/null || [[ -x /usr/sbin/lighttpd ]] ||
  fail "lighttpd is missing (scripts/install-deps.sh installs it)"

# npm ci records the lock it installed in node_modules/.package-lock.json; a different
# package-lock.json means the modules are stale.
installed=e2e/node_modules/.package-lock.json
if [[ ! -f $installed ]] ||
  ! node -e '
    const fs = require("fs");
    const packages = (file) => JSON.stringify(JSON.parse(fs.readFileSync(file, "utf8")).packages);
    const wanted = JSON.parse(fs.readFileSync("e2e/package-lock.json", "utf8")).packages;
    delete wanted[""];
    process.exit(JSON.stringify(wanted) === packages(process.argv[1]) ? 0 : 1);' "$installed"; then
  (cd e2e && npm ci --no-audit --no-fund)
fi

out=${E2E_OUT:-$build/e2e-output}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
echo "run-e2e: screenshots in $out"
# Installations and browser profiles live under one folder that goes even when a test
# process is killed before it could clean up.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qvo-e2e.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd e2e
status=0
TMPDIR=$scratch QVO_BIN=$bin E2E_OUT=$out CHROMIUM=$chromium \
  node --test --test-concurrency=1 --test-reporter=spec tests/*.test.js || status=$?
exit "$status"
