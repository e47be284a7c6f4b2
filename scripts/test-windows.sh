#!/usr/bin/env bash
# Builds for Windows (scripts/build-windows.sh: the programs, the tests and the
# zip; arguments go to its CMake step), then checks the result under Wine, part
# by part. Each part is a script of its own in scripts/windows/, with a Wine
# prefix and an X server of its own (set up by scripts/windows/common.sh), and
# can be run alone once the builds exist:
#   suites.sh     every test suite of the Windows build; the cases that cannot
#                 run there are named, each with its reason (skipped-cases.sh)
#   tool.sh       talver-tool.exe against the Linux talver-tool on the test corpus
#   editor.sh     the zip in an empty prefix: title, keys and the save dialog
#                 against the Linux editor, the recent files in the registry
#   clipboard.sh  copy and paste between talver.exe and clipboard-peer.exe
#   msi.sh        the MSI in an empty prefix: installed without administrator
#                 rights, the open command of .tlv, an upgrade in place, the removal
# The Linux programs to compare with come from build/ (scripts/test.sh builds
# it; here only what is missing is built), or from TALVER_LINUX_BUILD.
# TALVER_WINDOWS_PARTS picks parts by name (default "suites tool editor clipboard msi").
# TALVER_GUI=OFF builds no Qt and no editor: then only the model and tool suites
# run in "suites", and the parts are "suites tool". From an empty cache on two
# cores, CI (.ci/run: scripts/test.sh, then this) took about 47 minutes at the
# last measurement, 20 of them Qt's cross build.
# Every part runs; any failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${TALVER_LINUX_BUILD:-$(pwd)/build}
jobs=${TALVER_JOBS:-$(nproc)}
if [ "${TALVER_GUI:-ON}" = ON ]; then default_parts="suites tool editor clipboard msi"; else default_parts="suites tool"; fi
parts=${TALVER_WINDOWS_PARTS:-$default_parts}

scripts/build-windows.sh "$@"
scripts/install-deps.sh xvfb xauth xdotool x11-utils

programs=(talver-tool)
[ "${TALVER_GUI:-ON}" = ON ] && programs+=(talver)
for program in "${programs[@]}"; do
  if [ ! -x "$linux_build/bin/$program" ]; then
    printf '== building the Linux %s for the comparisons into %s\n' "$program" "$linux_build"
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVER_WERROR=ON > /dev/null
    cmake --build "$linux_build" --parallel "$jobs" --target "$program"
  fi
done

failed=()
for part in $parts; do
  [ -x "scripts/windows/$part.sh" ] || { echo "no part \"$part\" (scripts/windows/$part.sh)" >&2; exit 2; }
  start=$SECONDS
  if scripts/windows/"$part".sh; then status=passed; else status=failed; failed+=("$part"); fi
  printf '== part %s %s in %d s\n' "$part" "$status" $((SECONDS - start))
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "== Windows checks failed in: ${failed[*]}" >&2
  exit 1
fi
echo "== all Windows checks passed"
