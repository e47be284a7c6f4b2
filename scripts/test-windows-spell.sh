#!/usr/bin/env bash
# The spell check of the Windows package under Wine: the zip carries Hunspell's
# two dictionaries and their licences, and, unpacked into a folder with a
# Cyrillic name, its dictionaries give suggestions for a misspelt Russian word
# (the case PackagedDictionaries of talver_spell_rules_tests.exe, in a Wine
# prefix of its own). Expects scripts/build-windows.sh to have run (it runs it
# when the zip is missing). A few seconds; any failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(pwd)/build-windows

if ! ls "$build"/talver-*-win64.zip > /dev/null 2>&1; then
  scripts/build-windows.sh
fi
zip=$(ls "$build"/talver-*-win64.zip | head -n 1)
scripts/install-deps.sh unzip

wine=$(sed -n 's/^WINE_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -x "$wine" ] || { echo "Wine not found (WINE_EXECUTABLE in $build/CMakeCache.txt)" >&2; exit 1; }
wineserver=$(dirname "$wine")/wineserver
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

work=$(mktemp -d)
export WINEPREFIX=$work/wine-prefix
cleanup() {
  "$wineserver" -k > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  printf '!! %s\n' "$*" >&2
  failures=$((failures + 1))
}

echo "== the package's dictionaries and licences"
listing=$(unzip -Z1 "$zip")
top=$(printf '%s\n' "$listing" | head -n 1 | cut -d/ -f1)
for file in dictionaries/ru_RU.aff dictionaries/ru_RU.dic dictionaries/en_US.aff dictionaries/en_US.dic \
            licenses/hunspell-ru.txt licenses/hunspell-en-us.txt licenses/hunspell.txt; do
  printf '%s\n' "$listing" | grep -qx "$top/$file" || fail "$file is not in $(basename "$zip")"
done
for dictionary in ru_RU.aff ru_RU.dic en_US.aff en_US.dic; do
  unzip -p "$zip" "$top/dictionaries/$dictionary" | cmp -s - "/usr/share/hunspell/$dictionary" \
    || fail "dictionaries/$dictionary differs from Debian's /usr/share/hunspell/$dictionary"
done

echo "== suggestions from the packaged dictionaries under Wine"
unpacked="$work/Тальвер словари"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
"$wine" wineboot -i > /dev/null 2>&1 || true
folder=$("$wine" winepath -w "$unpacked/$top/dictionaries" 2> /dev/null | tr -d '\r')
# The test program and the MinGW runtime beside it come from the build tree.
output=$(cd "$build/bin" && TALVER_DICTIONARIES="$folder" "$wine" ./talver_spell_rules_tests.exe \
  --gtest_filter='PackagedDictionaries.*' 2>&1) || fail "the packaged dictionaries' check failed"
printf '%s\n' "$output" | grep -E '^\[ +(OK|FAILED|SKIPPED) +\]|Failure|договр' || true
printf '%s\n' "$output" | grep -q '^\[       OK \] PackagedDictionaries.GiveSuggestionsForAMisspeltRussianWord' \
  || fail "no suggestion for a misspelt Russian word from $folder"

if [ "$failures" -ne 0 ]; then
  echo "!! $failures failure(s)" >&2
  exit 1
fi
echo "== the Windows package's spell check: passed"
