#!/usr/bin/env bash
# Takes the README's picture of the Windows editor, docs/windows.png: the
# packaged talver.exe (from build-windows/talver-*-win64.zip, which
# scripts/build-windows.sh makes) with a sample template open, under Wine on a
# virtual X screen of its own. Wine's virtual desktop draws the window frame and
# its title bar as Windows does. The Wine prefix is a throw-away one.
# Needs what scripts/test-windows.sh needs (wine64, xvfb, xdotool, x11-apps, netpbm).
# Usage: scripts/screenshot-windows.sh [picture]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$(realpath -m "${1:-docs/windows.png}")
build=$root/build-windows
zip=$(ls "$build"/talver-*-win64.zip 2> /dev/null | head -n 1)
[ -n "$zip" ] || { echo "no package in $build: run scripts/build-windows.sh first" >&2; exit 1; }
wine=$(sed -n 's/^WINE_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
wineserver=$(dirname "$wine")/wineserver

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset WINEPATH
Xvfb -displayfd 3 -screen 0 1100x800x24 -nolisten tcp 3> "$scratch/display" > /dev/null 2>&1 &
xvfb=$!
trap '"$wineserver" -k 2> /dev/null || true; kill $xvfb 2> /dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$scratch/display")

(cd "$scratch" && cmake -E tar xf "$zip")
package=$(ls -d "$scratch"/talver-*-win64)
"$wine" wineboot --init > /dev/null 2>&1
"$wineserver" --wait
# Wine's own fonts (fonts-wine), where every Windows program finds fonts: Marlett
# draws the buttons of the title bar.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# A small template of a contract, in the editor's own format.
cat > "$scratch/contract.json" << 'EOF'
{ "author": "Петрова", "organization": "Ромашка", "date": "1 мая 2024",
  "lists": [
    [ { "childList": 1, "kind": 1, "choiceOne": 1, "newLine": 1, "tab": 0, "name": "Договор", "text": "Договор поставки № " },
      { "childList": 0, "kind": 1, "choiceOne": 0, "newLine": 1, "tab": 0, "name": "Подписи", "text": "Подписи сторон" } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 1, "newLine": 0, "tab": 0, "name": "", "text": "номер" },
      { "childList": 2, "kind": 1, "choiceOne": 1, "newLine": 1, "tab": 1, "name": "Стороны", "text": "между " } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 1, "newLine": 0, "tab": 0, "name": "", "text": "Поставщик" },
      { "childList": 0, "kind": 0, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "", "text": "Покупатель" } ] ] }
EOF
(cd "$scratch" && "$wine" "$package/talver-tool.exe" import-json contract.json "Договор.tlv" > /dev/null)

# The editor on a Wine desktop of 1000 x 720 pixels, the window maximised there.
(cd "$package" && exec "$wine" explorer /desktop=talver,1000x720 talver.exe "Z:${scratch//\//\\}\\Договор.tlv") \
  > "$scratch/talver.log" 2>&1 &
desktop=
for _ in $(seq 300); do
  desktop=$(xdotool search --onlyvisible --name '^talver - ' 2> /dev/null | head -n 1 || true)
  [ -n "$desktop" ] && xdotool search --onlyvisible --name 'Тальвер - создать' > /dev/null 2>&1 && break
  sleep 0.1
done
[ -n "$desktop" ] || { echo "no Wine desktop window" >&2; cat "$scratch/talver.log" >&2; exit 1; }
sleep 3   # the window paints its tree and forms
mkdir -p "$(dirname "$out")"
xwd -silent -id "$desktop" | xwdtopnm 2> /dev/null | pnmtopng > "$out"
echo "Wrote $out"
