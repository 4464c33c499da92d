#!/usr/bin/env bash
# A file attached to a row of the demo table 全項目サンプル, moved by the CGI programs run
# directly as the web server runs them, for files of 100 KB, 1 MB and 10 MB:
#   open   the entry form of the row, which copies the row's files into the work area;
#   download   the work-area file from the open form (s_download);
#   refer   the saved file streamed from the database by qvorefer.exe;
#   save   the form, which writes the work-area files back into the database.
# Each request runs RUNS times (the median time is shown) with its peak RSS (target: at most
# 8 MB whatever the file's size), beside the time dd takes to write the 10 MB file with
# fdatasync and to copy it through the page cache (target: time near disk speed). Every
# answer is checked: the files sent are the attached bytes and the save keeps them.
# SQLite always; with --pg PostgreSQL too, on a throwaway server (scripts/with-postgres.sh).
# Usage: bench/attachment_cgi_bench.sh BUILD_DIR [SECONDS, unused] [--pg]. Installs nothing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/backend.sh"
parse_bench_args "$0" "$@"
source "$here/lib/cgi-load.sh"
bin=$(cd "$build/bin" && pwd)
attach_tool=$(cd "$build/bench" && pwd)/attach_row_file
for program in "$bin/qvoctl" "$bin/qvocdb.exe" "$bin/qvorefer.exe" "$attach_tool"; do
  [[ -x $program ]] || { echo "$program is not built" >&2; exit 1; }
done
source "$here/../scripts/lib/scratch-server.sh" qvo-attachmentcgibench

runs=3
sizes=(100000 1000000 10000000)
results=()

for size in "${sizes[@]}"; do
  head -c "$size" /dev/urandom >"$work/file$size.bin"
done

# Milliseconds from a start taken with date +%s%N.
ms_since() { awk -v a="$1" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }

# The median of numbers, one per argument.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs PROGRAM of HOME once with QUERY in the session COOKIE, its answer in $work/answer;
# sets $ms and $rss (KB).
run_cgi() {  # HOME PROGRAM COOKIE QUERY
  local started
  started=$(date +%s%N)
  (cd "$1" && env -i REQUEST_METHOD=GET QUERY_STRING="$4" SCRIPT_FILENAME="$1/$2" \
    HTTP_COOKIE="$3" /usr/bin/time -f '%M' -o "$work/rss" "./$2" >"$work/answer")
  ms=$(ms_since "$started")
  rss=$(tail -1 "$work/rss")
}

# True when the body of the answer (after its headers) is the content of FILE.
body_is() {  # FILE
  local blank
  blank=$(LC_ALL=C grep -abm1 '^$' "$work/answer" | cut -d: -f1)
  [[ -n $blank ]] && tail -c +"$((blank + 2))" "$work/answer" | cmp -s - "$1"
}

# Adds a row to the result table, with the bytes per second of the time.
add_result() {  # WHERE BYTES WHAT MS [RSS_KB]
  local rate
  rate=$(awk -v s="$2" -v m="$4" 'BEGIN { printf "%.0f", s / 1e6 / (m / 1000) }')
  results+=("$1|$(($2 / 1000)) KB|$3|$4|$rate|${5:-}")
}

fail() {  # DRIVER WHAT
  echo "$1: $2; the answer began:" >&2
  head -c 600 "$work/answer" | LC_ALL=C tr -c '[:print:]\n' '.' >&2
  echo >&2
  exit 1
}

disk_speed() {
  local file=$work/file10000000.bin started
  started=$(date +%s%N)
  dd if="$file" of="$work/dd.bin" bs=1M conv=fdatasync status=none
  add_result disk 10000000 "dd conv=fdatasync" "$(ms_since "$started")"
  rm "$work/dd.bin"
  started=$(date +%s%N)
  cp "$file" "$work/dd.bin"
  add_result disk 10000000 "cp (page cache)" "$(ms_since "$started")"
  rm "$work/dd.bin"
}

bench_backend() {  # DRIVER
  local driver=$1 home=$work/$1
  init_installation "$driver" "$home"
  local tid column row cookie
  read -r tid column < <(sql_rows "$driver" "$home" \
    "SELECT TABLE_ID || ' ' || NAME_A FROM QUVOTM_COLUMN
     WHERE COLUMN_TYPE = 17 AND COLUMN_ATTR LIKE 'THUMBNAIL=1%'")
  row=$(sql_rows "$driver" "$home" "SELECT ID FROM QUVO_TBL$tid ORDER BY ID LIMIT 1")
  cookie=$("$bin/qvoctl" session "$home" --login admin)
  local open="pg=cdbdataentry&init=1&ds_tid=$tid&sv_cdbid=$row&sv_bpg=cdbdatalist"
  local download="pg=cdbdataentry&ds_tid=$tid&sv_cdbid=$row&colnm=$column&attno=1&s_download=1"
  local refer="fp=$tid%2F$row%2F$column%2F1"

  local size file save ms rss run request
  local -A times peaks
  for size in "${sizes[@]}"; do
    file=$work/file$size.bin
    "$attach_tool" "$home" "$tid" "$column" "$row" "$file" "bench$size.bin" \
      application/octet-stream
    times=() peaks=()
    for ((run = 0; run < runs; run++)); do
      run_cgi "$home" qvocdb.exe "$cookie" "$open"
      LC_ALL=C grep -qaF "NAME=\"sv_cdbid\" VALUE=\"$row\"" "$work/answer" ||
        fail "$driver" "the form of row $row did not open"
      save=$(python3 "$here/lib/form_query.py" "$work/answer" s_ok)
      times[open]+=" $ms" peaks[open]+=" $rss"

      run_cgi "$home" qvocdb.exe "$cookie" "$download"
      body_is "$file" || fail "$driver" "the download is not the $size bytes attached"
      times[download]+=" $ms" peaks[download]+=" $rss"

      run_cgi "$home" qvorefer.exe "$cookie" "$refer"
      body_is "$file" || fail "$driver" "qvorefer.exe did not send the $size bytes saved"
      times[refer]+=" $ms" peaks[refer]+=" $rss"

      run_cgi "$home" qvocdb.exe "$cookie" "$save"
      grep -q '^Status: 302' "$work/answer" || fail "$driver" "the save was not accepted"
      [[ $(sql_rows "$driver" "$home" "SELECT COUNT(*) || ' ' || MAX(length(ATTACH_BIN))
             FROM QUVO_TBLATT$tid$column WHERE ID = '$row'") == "1 $size" ]] ||
        fail "$driver" "after the save, row $row does not hold its one file of $size bytes"
      times[save]+=" $ms" peaks[save]+=" $rss"
    done
    for request in open download refer save; do
      # shellcheck disable=SC2086  # the lists are numbers split on purpose
      ms=$(median ${times[$request]})
      # shellcheck disable=SC2086
      rss=$(printf '%s\n' ${peaks[$request]} | sort -n | tail -1)
      add_result "$driver" "$size" "$request" "$ms" "$rss"
    done
  done
}

echo "targets: peak RSS at most 8192 KB for every request; time near the disk's"
bench_backend sqlite
if ((with_pg)); then bench_backend postgresql; fi
disk_speed
print_results "backend|file|request|ms (median of $runs)|MB/s (whole request)|peak RSS KB" "${results[@]}"
