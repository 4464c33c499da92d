# Sourced by the scripts that serve a throwaway installation (the curl round trips and the
# CGI benchmark). Makes the scratch folder $work (named after $1) and, on exit, stops the
# server whose process id the script puts in $server_pid and removes the folder.
work=$(mktemp -d "${TMPDIR:-/tmp}/${1:?usage: source scratch-server.sh NAME}.XXXXXX")
server_pid=
stop_scratch_server() {
  if [[ -n $server_pid ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_scratch_server EXIT
