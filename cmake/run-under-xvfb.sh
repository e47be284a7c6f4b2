#!/usr/bin/env bash
# Runs a test program on an X server of its own:
#   run-under-xvfb.sh XVFB [xvfb-run's options: -a, -n N, -s "server arguments"] -- PROGRAM [arguments...]
# The server is XVFB (Xvfb) with the -s arguments. It picks its display itself
# (-displayfd) and says which once it accepts clients: xvfb-run -a guesses a
# free one from the lock files, and two started at once on a busy machine (by
# two builds' tests) can guess the same, so that one of them fails. -a and -n
# are taken for xvfb-run's sake and need nothing more.
# Listing the program's tests needs no server: that runs the program directly,
# on Qt's offscreen platform, so that the build, which lists them, starts none.
set -euo pipefail
xvfb=$1
shift
server_arguments=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    -a) ;;
    -n) shift ;;
    -s)
      shift
      read -r -a words <<< "$1"
      server_arguments+=("${words[@]}")
      ;;
    *) echo "run-under-xvfb.sh: option $1 not understood" >&2; exit 2 ;;
  esac
  shift
done
shift
for argument in "$@"; do
  if [ "$argument" = --gtest_list_tests ]; then
    QT_QPA_PLATFORM=offscreen exec "$@"
  fi
done

scratch=$(mktemp -d)
server=
stop_server() {
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  rm -rf "$scratch"
}
trap stop_server EXIT
trap 'exit 143' TERM INT
mkfifo "$scratch/display"
"$xvfb" -displayfd 3 -nolisten tcp "${server_arguments[@]}" 3> "$scratch/display" > "$scratch/server.log" 2>&1 &
server=$!
display=$(head -n 1 < "$scratch/display") || true
[ -n "$display" ] || { echo "Xvfb did not start:" >&2; cat "$scratch/server.log" >&2; exit 1; }
status=0
DISPLAY=:$display "$@" || status=$?
exit "$status"
