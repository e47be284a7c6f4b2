#!/usr/bin/env bash
# Takes docs/screenshot.png: the editor's window as it starts, on a virtual X
# screen of its own (no window manager, so no title bar), with a throw-away
# settings profile. Needs xvfb, xdotool, x11-apps (xwd) and netpbm.
# Usage: scripts/screenshot.sh [path/to/talver] [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin/talver}")
out=$(realpath -m "${2:-docs/screenshot.png}")
mkdir -p "$(dirname "$out")"

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

xvfb-run -a -s "-screen 0 800x600x24" env XDG_CONFIG_HOME="$profile" bash -c '
  set -euo pipefail
  "$1" & pid=$!
  # The window exists once its title does; give it a moment to paint.
  window=$(xdotool search --sync --onlyvisible --name "Тальвер" | head -n 1)
  sleep 1
  xwd -silent -id "$window" | xwdtopnm 2> /dev/null | pnmtopng > "$2"
  kill "$pid"
  wait "$pid" 2> /dev/null || true
' screenshot "$bin" "$out"
echo "Wrote $out"
