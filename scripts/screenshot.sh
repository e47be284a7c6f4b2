#!/usr/bin/env bash
# Takes the README's pictures on a virtual X screen of its own (no window
# manager, so no title bars), with a throw-away settings profile and home folder:
#   docs/screenshot.png   the editor's window as it starts;
#   docs/save-dialog.png  the save dialog that Ctrl+S opens, in Russian;
#   docs/export-page.png  the first page of docs/sample-contract.json exported
#                         to PDF through Файл > Экспорт... (pdftoppm).
# Needs xvfb, xdotool, x11-apps (xwd), x11-utils (xwininfo), netpbm, poppler-utils
# and a built talver-tool beside the editor.
# Usage: scripts/screenshot.sh [path/to/talver] [folder for the pictures]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin/talver}")
out=$(realpath -m "${2:-docs}")
mkdir -p "$out"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/profile" "$scratch/home/Документы"
"$(dirname "$bin")/talver-tool" import-json docs/sample-contract.json "$scratch/Договор поставки.tlv"

xvfb-run -a -s "-screen 0 800x600x24" \
  env XDG_CONFIG_HOME="$scratch/profile" HOME="$scratch/home" QT_QPA_PLATFORM=xcb bash -c '
  set -euo pipefail
  bin=$1 out=$2 scratch=$3
  grab() { xwd -silent -id "$1" | xwdtopnm 2> /dev/null | pnmtopng > "$2"; }
  # Waits (at most 20 s) for a shown window of the editor other than $1 ("" for
  # any). By process, not by name: without the Russian system locale installed,
  # WM_NAME holds the title mis-encoded.
  window_other_than() {
    for _ in $(seq 200); do
      for w in $(xdotool search --onlyvisible --pid "$pid" 2> /dev/null); do
        [ "$w" != "$1" ] && { echo "$w"; return 0; }
      done
      sleep 0.1
    done
    return 1
  }
  # Dates and sizes as a Russian desktop shows them.
  LANG=ru_RU.UTF-8 "$bin" & pid=$!
  # Give the window a moment to paint.
  window=$(window_other_than "")
  sleep 1
  grab "$window" "$out/screenshot.png"

  xdotool windowfocus --sync "$window"
  xdotool key ctrl+s
  dialog=$(window_other_than "$window")
  sleep 1
  grab "$dialog" "$out/save-dialog.png"
  kill "$pid"
  wait "$pid" 2> /dev/null || true

  # The sample contract out through the File menu: Alt+Ф, Э, a PDF name, Enter.
  LANG=ru_RU.UTF-8 "$bin" "$scratch/Договор поставки.tlv" & pid=$!
  window=$(window_other_than "")
  sleep 1
  xdotool windowfocus --sync "$window"
  xdotool key alt+Cyrillic_ef Cyrillic_e
  # The dialog, not the menu that opened it: menus bypass the window manager.
  for _ in $(seq 200); do
    dialog=$(window_other_than "$window")
    xwininfo -id "$dialog" | grep -q "Override Redirect State: no" && break
    sleep 0.1
  done
  xdotool windowfocus --sync "$dialog"
  xdotool key ctrl+a
  xdotool type "$scratch/page.pdf"
  xdotool key Return
  for _ in $(seq 200); do [ -s "$scratch/page.pdf" ] && break; sleep 0.1; done
  kill "$pid"
  wait "$pid" 2> /dev/null || true
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$scratch/page.pdf" "$out/export-page"
' screenshot "$bin" "$out" "$scratch"
echo "Wrote $out/screenshot.png, $out/save-dialog.png and $out/export-page.png"
