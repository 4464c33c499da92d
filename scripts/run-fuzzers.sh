#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS seconds, starting from its seed
# corpus in fuzz/corpus/<target>/. Fails when a target finds a crash, a leak or a sanitizer
# report; the reproducer is left in the build directory.
# Usage: scripts/run-fuzzers.sh [SECONDS] [BUILD_DIR]   (defaults: 60, build-fuzz)
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
build=${2:-build-fuzz}
mkdir -p "$build/obj"
cxx=${FUZZ_CXX:-clang++}
flags=(-std=c++17 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=all -Isrc)

# One archive per source folder, so that a target links only the objects it uses. An
# object is rebuilt when its source or any header is newer.
build_library() {
  local folder=$1 archive="$build/lib$1.a" objects=() stale=() source object
  for source in src/"$folder"/*.cc; do
    object="$build/obj/$folder.$(basename "${source%.cc}").o"
    if [[ ! -e $object || $source -nt $object || -n $(find src -name '*.h' -newer "$object") ]]; then
      stale+=("$object" "$source")
    fi
    objects+=("$object")
  done
  if ((${#stale[@]} > 0)); then
    printf '%s\0' "${stale[@]}" |
      xargs -0 -n 2 -P "$(nproc)" sh -c '"$0" "$@"' "$cxx" "${flags[@]}" -c -o
  fi
  rm -f "$archive"
  ar rcs "$archive" "${objects[@]}"
}

declare -A libraries=(
  [decode_request_fuzz]="qvoappcgi qvobase nu"
  [template_fuzz]="template nu"
)
for folder in nu qvobase qvoappcgi template; do build_library "$folder"; done

status=0
for target in decode_request_fuzz template_fuzz; do
  archives=()
  for folder in ${libraries[$target]}; do archives+=("$build/lib$folder.a"); done
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "fuzz/$target.cc" "${archives[@]}" -o "$build/$target"
  # Work on a copy, so that the run does not grow the committed seed corpus.
  work="$build/corpus/$target"
  mkdir -p "$work"
  cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  echo "== $target: ${seconds}s"
  # The targets' scratch files stay inside the build directory.
  scratch="$(cd "$build" && pwd)/tmp"
  rm -rf "$scratch" && mkdir -p "$scratch"
  # A smaller quarantine keeps the memory of a long run flat (use-after-free is still found).
  if ! (cd "$build" && TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 \
        UBSAN_OPTIONS=print_stacktrace=1 \
        "./$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -print_final_stats=1 \
          "corpus/$target" 2>"$target.log"); then
    echo "$target failed; see $build/$target.log" >&2
    tail -n 40 "$build/$target.log" >&2
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+[[:space:]]*DONE)' "$build/$target.log" || true
  fi
done
exit $status
