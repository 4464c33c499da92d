# Sourced by the CGI benchmarks that run on SQLite and, with --pg, on PostgreSQL too: their
# arguments, the installation of a backend, and the database after a fill.

# Sets $build, $seconds and $with_pg from BUILD_DIR [SECONDS] [--pg]; with --pg and no
# server yet, runs SCRIPT again under scripts/with-postgres.sh.
parse_bench_args() {  # SCRIPT ARGS...
  local script=$1 arg positional=()
  shift
  with_pg=0
  for arg in "$@"; do
    if [[ $arg == --pg ]]; then with_pg=1; else positional+=("$arg"); fi
  done
  build=${positional[0]:?usage: $(basename "$script") BUILD_DIR [SECONDS] [--pg]}
  seconds=${positional[1]:-5}
  if ((with_pg)) && [[ -z ${QVO_TEST_PG_PORT:-} ]]; then
    exec "$(dirname "$script")/../scripts/with-postgres.sh" bash "$script" "$@"
  fi
}

seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

# A demo installation in HOME on the backend, with the administrator admin.
init_installation() {  # DRIVER HOME
  local init_args=()
  if [[ $1 == postgresql ]]; then
    init_args=(--driver postgresql --dbs "$QVO_TEST_PG_HOST:$QVO_TEST_PG_PORT"
               --dbname "$QVO_TEST_PG_DBNAME" --dbuser "$QVO_TEST_PG_USER"
               --dbpwd "$QVO_TEST_PG_PASSWORD")
  fi
  "$bin/qvoctl" init "$2" "${init_args[@]}" --admin admin:benchpw --demo >/dev/null
}

# The first column of the answer to a query of the installation's database, one row a line.
sql_rows() {  # DRIVER HOME QUERY
  if [[ $1 == sqlite ]]; then
    sqlite3 "$2/qvodata/qvocdb.sqlite" "$3"
  else
    PGPASSWORD=$QVO_TEST_PG_PASSWORD psql -qAt -h "$QVO_TEST_PG_HOST" -p "$QVO_TEST_PG_PORT" \
      -U "$QVO_TEST_PG_USER" -d "$QVO_TEST_PG_DBNAME" -c "$3"
  fi
}

# Brings the database to the state of one in use after a fill: SQLite keeps the fill's whole
# write-ahead log, which every new connection reads through until a later write restarts it;
# PostgreSQL has not yet vacuumed and analysed the new rows. Prints what SQLite had left.
settle() {  # DRIVER HOME TABLE_ID
  if [[ $1 == sqlite ]]; then
    local log=$2/qvodata/qvocdb.sqlite-wal
    echo "write-ahead log left: $(($(stat -c %s "$log" 2>/dev/null || echo 0) / 1048576)) MB"
    sql_rows sqlite "$2" 'PRAGMA wal_checkpoint(TRUNCATE)' >/dev/null
  else
    sql_rows postgresql "$2" "VACUUM ANALYZE QUVO_TBL$3" >/dev/null
    echo "vacuumed and analysed"
  fi
}

# Adds the users KIND1 and KIND2 to HOME for each KIND, and sets cookie_of[KIND] to their
# session cookies joined by "|", so that each of the 2 clients of a kind is a user of its own.
add_users_per_kind() {  # HOME KIND...
  local home=$1 kind login cookies
  shift
  declare -gA cookie_of=()
  for kind in "$@"; do
    cookies=
    for login in "${kind}1" "${kind}2"; do
      "$bin/qvoctl" user add "$home" --login "$login" --password benchpw --name "$login" >/dev/null
      cookies+="${cookies:+|}$("$bin/qvoctl" session "$home" --login "$login")"
    done
    cookie_of[$kind]=$cookies
  done
}

# Adds ROWS rows to TABLE (an id or a name) of HOME and settles the database; sets $tid to
# the table's id and $filled to what it took.
fill_table() {  # DRIVER HOME TABLE ROWS [SEED]
  local started
  started=$(date +%s.%N)
  tid=$("$bin/qvoctl" fill "$2" --table "$3" --rows "$4" ${5:+--seed "$5"} | awk '{print $NF}')
  filled="$(seconds_since "$started") s for $4 rows ($(settle "$1" "$2" "$tid"))"
}
