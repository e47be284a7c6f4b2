#!/usr/bin/env bash
# Cross-builds for Windows (scripts/build-windows.sh, arguments go to its CMake
# step) and runs the test suites of that build under Wine: ctest starts every
# .exe through Wine, as the toolchain file names it the emulator. Wine gets a
# prefix of its own under build-windows/ and a virtual X screen of its own.
# Prints a summary per suite; any failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-windows

scripts/build-windows.sh "$@"

# The same Wine settings as scripts/build-windows.sh gives the build.
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no offers to download Mono or Gecko
export WINEPATH="${XDG_CACHE_HOME:-$HOME/.cache}/talver/qt6-mingw-6.4.2/bin"   # Qt's DLLs
wine=$(sed -n 's/^WINE_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -x "$wine" ] || { echo "Wine not found (WINE_EXECUTABLE in $build/CMakeCache.txt)" >&2; exit 1; }
wineserver=$(dirname "$wine")/wineserver
jobs=${TALVER_JOBS:-6}
log=$build/ctest.log

# shellcheck disable=SC2016  # expanded by the inner shell
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -uo pipefail
  wine=$1 wineserver=$2 build=$3 jobs=$4 log=$5
  # Creating the prefix takes a while; do it once, before the tests start in parallel.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init > /dev/null 2>&1
    "$wineserver" --wait
  fi
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  "$wineserver" --kill 2> /dev/null || true
  exit "$status"
' test-windows "$wine" "$wineserver" "$build" "$jobs" "$log" && status=0 || status=$?

echo "== Windows tests under Wine, by suite"
awk '
  / Test +#[0-9]+: / {
    name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    suite = name ~ /^cli\./ ? "talver-tool" : name ~ /^fuzz_/ ? "fuzz corpus replay" : "model"
    if ($0 ~ / Passed /) passed[suite]++; else failed[suite]++
    seen[suite] = 1
  }
  END { for (s in seen) printf "  %-20s %4d passed, %d failed\n", s, passed[s], failed[s] }
' "$log" | sort
exit "$status"
