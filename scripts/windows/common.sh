# shellcheck shell=bash
# shellcheck disable=SC2034  # read by the scripts that source it
# The set-up that every check of the Windows build shares, sourced by the part
# scripts beside it (suites.sh, tool.sh, editor.sh, clipboard.sh). It expects
# build-windows/ to be built (scripts/build-windows.sh) and the Linux programs to
# compare with in build/ or TALVER_LINUX_BUILD (scripts/test-windows.sh builds
# both). It gives the part:
#   root, build, linux_build, jobs, gui   where things are and how they were built
#   work                                  an empty folder of the part's own
#   wine, wineserver                      Wine as the build found it, quiet
#   DISPLAY                               an X server of the part's own (Xvfb)
#   log, fail, finish                     reporting; finish ends the part
#   winpath, start_prefix, stop_prefix    Wine paths and prefixes
# Every prefix that start_prefix started and the X server end with the script.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
# shellcheck source=prefixes.sh
source scripts/windows/prefixes.sh
build=$root/build-windows
linux_build=${TALVER_LINUX_BUILD:-$root/build}
jobs=${TALVER_JOBS:-$(nproc)}
gui=${TALVER_GUI:-ON}
part=$(basename "$0" .sh)

log() { printf '== %s\n' "$*"; }
failures=0
fail() {
  printf '!! %s: %s\n' "$part" "$*" >&2
  failures=$((failures + 1))
}
# Ends the part: status 1 when any check failed.
finish() {
  if [ "$failures" -ne 0 ]; then
    printf '!! %s: %d check(s) failed\n' "$part" "$failures" >&2
    exit 1
  fi
  log "$part: passed"
  exit 0
}

work=$build/wine-checks/$part
rm -rf "$work"
mkdir -p "$work"

wine=$(sed -n 's/^WINE_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt" 2> /dev/null || true)
[ -x "$wine" ] || { echo "Wine not found (WINE_EXECUTABLE in $build/CMakeCache.txt): run scripts/build-windows.sh" >&2; exit 1; }
wineserver=$(dirname "$wine")/wineserver
export WINEDEBUG=-all
# No offers to download Mono or Gecko, and no crash dialog that would wait for
# a person: a program that crashes just ends.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset WINEPATH

# A Windows path for a path of this machine (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Creates the prefix when it does not exist yet, makes it the current one and
# keeps its server running until stop_prefix or the end of the script (each Wine
# program then starts in a fraction of a second).
started_prefixes=()
start_prefix() { # prefix
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "creating the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init > /dev/null 2>&1
    "$wineserver" --wait
  fi
  "$wineserver" -p 2> /dev/null || true # already running: fine
  started_prefixes+=("$1")
}
# Ends every program of the prefix and its server; Wine writes the prefix's
# registry files (user.reg, system.reg) as its server stops.
stop_prefix() { # prefix
  WINEPREFIX=$1 "$wineserver" -k 2> /dev/null || true
  WINEPREFIX=$1 "$wineserver" -w 2> /dev/null || true
}

# An X server of the part's own: its number is the first free one, which Xvfb
# writes to the descriptor once it accepts clients.
mkfifo "$work/display.fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display.fifo" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=$(head -n 1 < "$work/display.fifo") || true
[ -n "$display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$display

cleanup() {
  local prefix
  for prefix in "${started_prefixes[@]}"; do WINEPREFIX=$prefix "$wineserver" -k 2> /dev/null || true; done
  kill "$xvfb_pid" 2> /dev/null || true
}
trap cleanup EXIT
