#!/usr/bin/env bash
# Fails when a source file is not formatted or clang-tidy reports a warning.
# Usage: scripts/check-style.sh BUILD_DIR (a CMake build with compile_commands.json)
set -euo pipefail
build=${1:?build directory}
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files 'src/*.h' 'src/*.cc' 'tests/*.h' 'tests/*.cc' 'bench/*.cc')
clang-format --dry-run -Werror "${files[@]}"

mapfile -t sources < <(git ls-files 'src/*.cc')
((${#sources[@]} == 0)) && exit 0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>/dev/null || true
if grep -E ': (warning|error):' "$log"; then
  echo "clang-tidy reported the findings above" >&2
  exit 1
fi
