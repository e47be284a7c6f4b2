#!/usr/bin/env bash
# Builds for Windows (scripts/build-windows.sh: the programs, the tests and the
# zip; arguments go to its CMake step), then checks the result under Wine, with
# Wine prefixes of its own under build-windows/ and an X server of its own:
#   1. every test suite of the Windows build: ctest runs each .exe through Wine,
#      the model and tool cases side by side, the Qt cases one at a time; the
#      cases that cannot run there are named, each with its reason;
#   2. talver-tool.exe against the Linux talver-tool on the test corpus: the same
#      output and exit status of check, dump and export-json, the same bytes
#      from import-json;
#   3. the zip, unpacked into an empty Wine prefix: talver.exe FILE shows its
#      window titled with the file's name, F2, F3, F4 and Ctrl+S through the save
#      dialog write the bytes that the Linux editor writes for the same keys, and
#      the registry holds the saved file in the recent-file list afterwards;
#   4. a subtree copied in the packaged talver.exe is read by clipboard-peer.exe
#      (a Win32 program of ours, registering "VelmoraTree" itself) and offered to
#      a second talver.exe, which pastes it and saves what the Linux editor saves.
# The Linux programs to compare with come from build/ (scripts/test.sh builds
# it; here only what is missing is built), or from TALVER_LINUX_BUILD.
# TALVER_WINDOWS_PARTS picks parts by name (default "suites tool editor clipboard").
# TALVER_GUI=OFF builds no Qt and no editor: then only the model and tool suites
# run in part 1, and the parts are "suites tool". Qt's cross build takes more
# than an hour and a half on two cores the first time, which is what CI runs.
# Any failure fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-windows
linux_build=${TALVER_LINUX_BUILD:-$root/build}
jobs=${TALVER_JOBS:-$(nproc)}
gui=${TALVER_GUI:-ON}
if [ "$gui" = ON ]; then default_parts="suites tool editor clipboard"; else default_parts="suites tool"; fi

scripts/build-windows.sh "$@"
scripts/install-deps.sh xvfb xauth xdotool x11-utils

log() { printf '== %s\n' "$*"; }
fail() {
  printf '!! %s\n' "$*" >&2
  failures=$((failures + 1))
}
failures=0

# ------------------------------------------------------------------ Linux side
for program in talver talver-tool; do
  if [ ! -x "$linux_build/bin/$program" ]; then
    log "building the Linux $program for the comparisons into $linux_build"
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVER_WERROR=ON > /dev/null
    cmake --build "$linux_build" --parallel "$jobs" --target "$program"
  fi
done
linux_tool=$linux_build/bin/talver-tool
linux_editor=$linux_build/bin/talver

# ------------------------------------------------------------------ Wine, X
wine=$(sed -n 's/^WINE_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
[ -x "$wine" ] || { echo "Wine not found (WINE_EXECUTABLE in $build/CMakeCache.txt)" >&2; exit 1; }
wineserver=$(dirname "$wine")/wineserver
export WINEDEBUG=-all
# No offers to download Mono or Gecko, and no crash dialog that would wait for
# a person: a program that crashes just ends.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset WINEPATH

work=$build/wine-checks
rm -rf "$work"
mkdir -p "$work"

# An X server of its own; its number is the first free one, as Xvfb reports it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
test_prefix=$build/wine-prefix
package_prefix=$work/package-prefix
cleanup() {
  for prefix in "$test_prefix" "$package_prefix"; do
    WINEPREFIX=$prefix "$wineserver" -k 2> /dev/null || true
  done
  kill "$xvfb_pid" 2> /dev/null || true
}
trap cleanup EXIT

# A Windows path for a path of this machine (Wine's drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Creates the prefix when it does not exist yet, and keeps its server running
# for the whole script (each Wine program then starts in a fraction of a second).
start_prefix() { # prefix
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "creating the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init > /dev/null 2>&1
    "$wineserver" --wait
  fi
  "$wineserver" -p 2> /dev/null || true  # already running: fine
}

# ------------------------------------------------------------------ 1. the suites
part_suites() {
  start_prefix "$test_prefix"
  # The test programs of the build tree take Qt's DLLs from the Qt prefix.
  export WINEPATH="${XDG_CACHE_HOME:-$HOME/.cache}/talver/qt6-mingw-6.4.2/bin"
  # The forms are laid out for MS Sans Serif and Arial; Liberation Sans stands in
  # for both, as on Linux, and DejaVu Sans is Qt's fallback. Windows programs see
  # the fonts in C:\windows\Fonts; Qt's offscreen platform, which the GUI suites
  # use, reads the folder named in QT_QPA_FONTDIR. Wine passes no QT_* variable of
  # this machine on to Windows programs: it goes into the prefix's environment.
  fonts=$WINEPREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  cp /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
     /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$fonts/"
  "$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ /d 'C:\windows\Fonts' /f > /dev/null

  # What cannot run under Wine, by name: the Linux build's cases that the Windows
  # build lacks, and the Windows build's cases left out here.
  declare -A skipped_here=(
    [packaging.InstallsTheDesktopIntegration]="the Linux desktop integration (desktop entry, hicolor icons, MIME type); the Windows package is the zip, checked in part 3"
  )
  skip_pattern=$(printf '^%s$|' "${!skipped_here[@]}" | sed 's/|$//; s/\./\\./g')
  list_tests() { { ctest --test-dir "$1" -N 2> /dev/null || true; } | sed -n 's/^ *Test *#[0-9]*: //p' | sort; }
  if [ "$gui" = ON ]; then
    list_tests "$linux_build" > "$work/linux-tests"
  else
    # The GUI suites' cases have a lower-case suite prefix; the tool's are cli.*.
    list_tests "$linux_build" | awk '!/^[a-z0-9_]+\./ || /^cli\./' > "$work/linux-tests"
    echo "== the GUI suites are not built (TALVER_GUI=OFF)"
  fi
  list_tests "$build" > "$work/windows-tests"
  echo "== cases not run under Wine"
  for name in "${!skipped_here[@]}"; do printf '  %s: %s\n' "$name" "${skipped_here[$name]}"; done
  comm -23 "$work/linux-tests" "$work/windows-tests" | while read -r name; do
    case $name in
      e2e.*) reason="drives the Linux editor under Xvfb with xdotool and setxkbmap (part 3 does the same with talver.exe)" ;;
      shell.*LockKeys*|shell.*CapAndNum*) reason="X11 lock keys (XkbGetIndicatorState); windows.ShellTest.LockKeyPanesFollowTheKeysAsWindowsKeepsThem reads GetKeyState" ;;
      clipboard.CrossProcess*) reason="two Linux editors on an X clipboard; windows.ClipboardExchange and part 4 exchange blocks with a Win32 program" ;;
      *) reason="POSIX only (permissions, owners, FIFOs, devices, ACLs, signals); the Windows build has its own cases for the same behaviour" ;;
    esac
    printf '  %s: %s\n' "$name" "$reason"
  done

  log "the test suites under Wine (log: $build/ctest.log)"
  suites_status=0
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -E "$skip_pattern" > "$build/ctest.log" 2>&1 \
    || suites_status=$?
  grep -E '^[0-9]+% tests passed|\*\*\*|Not Run' "$build/ctest.log" || true
  echo "== by suite"
  awk '
    / Test +#[0-9]+: / {
      name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      if (name ~ /^cli\./) suite = "talver-tool"
      else if (name ~ /^fuzz_/) suite = "fuzz corpus replay"
      else if (name ~ /^[a-z]+\./) { suite = name; sub(/\..*/, "", suite) }
      else suite = "model"
      if ($0 ~ / Passed /) passed[suite]++; else failed[suite]++
      seen[suite] = 1
    }
    END { for (s in seen) printf "  %-20s %4d passed, %d failed\n", s, passed[s], failed[s] }
  ' "$build/ctest.log" | sort
  [ "$suites_status" -eq 0 ] || fail "test suites under Wine failed (see $build/ctest.log)"
  unset WINEPATH
  WINEPREFIX=$test_prefix "$wineserver" -k 2> /dev/null || true
}

# ------------------------------------------------------------------ 2. talver-tool.exe
part_tool() {
  log "talver-tool.exe against the Linux talver-tool"
  tool_exe=$build/bin/talver-tool.exe
  start_prefix "$test_prefix"
  compared=0
  # Both run in the corpus folder with the bare file name, so that messages that
  # name the file read the same.
  compare_tool() { # folder command file...
    local folder=$1 command=$2
    shift 2
    local name=$command-$(basename "$1")
    (cd "$folder" && "$linux_tool" "$command" "$@" > "$work/$name.linux.out" 2> "$work/$name.linux.err"; echo $? > "$work/$name.linux.rc") || true
    (cd "$folder" && "$wine" "$tool_exe" "$command" "$@" > "$work/$name.win.out" 2> "$work/$name.win.err"; echo $? > "$work/$name.win.rc") || true
    for part in out err rc; do
      cmp -s "$work/$name.linux.$part" "$work/$name.win.$part" \
        || fail "talver-tool $command $*: the $part differs (Linux: $work/$name.linux.$part, Windows: $work/$name.win.$part)"
    done
    compared=$((compared + 1))
}
for file in fuzz/corpus/load/*.tlv tests/cli/data/*.tlv; do
  for command in check dump export-json; do compare_tool "$(dirname "$file")" "$command" "$(basename "$file")"; done
done
# import-json: the corpus of JSON texts, and every export of the templates above.
mkdir -p "$work/json"
cp fuzz/corpus/json/*.json "$work/json/"
for out in "$work"/export-json-*.tlv.linux.out; do
  if [ "$(cat "${out%.out}.rc")" -eq 0 ]; then
    cp "$out" "$work/json/$(basename "${out%.tlv.linux.out}" | sed 's/^export-json-//').json"
  fi
done
for json in "$work"/json/*.json; do
  base=$(basename "$json" .json)
  (cd "$work/json" && "$linux_tool" import-json "$base.json" "$base.linux.tlv" > /dev/null 2> "$base.linux.err"; echo $? > "$base.linux.rc") || true
  (cd "$work/json" && "$wine" "$tool_exe" import-json "$base.json" "$base.win.tlv" > /dev/null 2> "$base.win.err"; echo $? > "$base.win.rc") || true
  for part in err rc; do
    cmp -s "$work/json/$base.linux.$part" "$work/json/$base.win.$part" || fail "talver-tool import-json $base.json: the $part differs"
  done
  if [ -f "$work/json/$base.linux.tlv" ] || [ -f "$work/json/$base.win.tlv" ]; then
    cmp -s "$work/json/$base.linux.tlv" "$work/json/$base.win.tlv" || fail "talver-tool import-json $base.json: other bytes"
  fi
  compared=$((compared + 1))
done
echo "  $compared runs compared"
WINEPREFIX=$test_prefix "$wineserver" -k 2> /dev/null || true
}

# ------------------------------------------------------------------ the registry
# A string value as Wine keeps it in a prefix's user.reg: the key's section
# "[Software\\Key\\Sub]", then lines "name"="value", with "\\" for a backslash
# and "\xHHHH" for a character beyond ASCII (in key names as well).
wine_escape() { # text -> Wine's spelling
  local text=$1 out="" ch i
  for ((i = 0; i < ${#text}; i++)); do
    ch=${text:i:1}
    case $ch in
      \\) out+='\\' ;;
      [[:print:]]) if [ "$(printf '%d' "'$ch")" -lt 128 ]; then out+=$ch; else out+=$(printf '\\x%x' "'$ch"); fi ;;
      *) out+=$(printf '\\x%x' "'$ch") ;;
    esac
  done
  printf '%s' "$out"
}
registry_value() { # user.reg key name -> the value, or status 1
  local section value
  section=$(wine_escape "$2")
  # Through the environment: awk -v would read the backslashes as escapes.
  value=$(SECTION="[$section]" NAME="\"$3\"=" awk '
    BEGIN { section = ENVIRON["SECTION"]; name = ENVIRON["NAME"] }
    index($0, section) == 1 { inside = 1; next }
    inside && /^\[/ { exit }
    inside && index($0, name) == 1 { print substr($0, length(name) + 1); exit }
  ' "$1")
  [ -n "$value" ] || return 1
  value=${value#\"}
  value=${value%\"}
  value=${value//\\\\/$'\001'}   # an escaped backslash, kept apart from "\x"
  value=${value//\\x/\\u}
  value=${value//$'\001'/\\\\}
  printf '%b' "$value"
}

# ------------------------------------------------------------------ editors under X
# The visible top-level windows of a program, one id a line.
windows_named() { xdotool search --onlyvisible --name "$1" 2> /dev/null || true; }
# Waits for a visible window whose whole title is $1; prints its id.
wait_for_title() { # title [seconds]
  local title=$1 seconds=${2:-60} id
  for _ in $(seq $((seconds * 10))); do
    for id in $(windows_named "^${title}\$"); do
      [ "$(xdotool getwindowname "$id" 2> /dev/null)" = "$title" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# Every visible top-level window that is no popup (menus and tool tips pass by
# the window manager, dialogs do not), titled or not: Wine's file dialog has no title.
windows_shown() {
  local id
  for id in $(xdotool search --onlyvisible --class '.' 2> /dev/null || true); do
    xwininfo -id "$id" 2> /dev/null | grep -q 'Override Redirect State: yes' || echo "$id"
  done
}
# Waits for a window of windows_shown that was not there before (ids in $1); prints it.
wait_for_new_window() { # known-ids [seconds]
  local known=$1 seconds=${2:-30} id
  for _ in $(seq $((seconds * 5))); do
    for id in $(windows_shown); do
      grep -qx "$id" <<< "$known" || { echo "$id"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
keys() { # window keys...
  local window=$1
  shift
  xdotool windowraise "$window" 2> /dev/null || true
  xdotool windowfocus --sync "$window"
  xdotool key --delay 200 "$@"
}
wait_for_file() { # path [seconds]
  for _ in $(seq $((${2:-30} * 10))); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}
# Saves through the save dialog that Ctrl+S opens in `window`: the whole name
# field replaced by `path` (Shift+Home from its end: Wine's edits take no
# Ctrl+A), then Return.
save_as() { # window path-as-typed file-on-disk
  local before dialog
  before=$(windows_shown)
  keys "$1" ctrl+s
  dialog=$(wait_for_new_window "$before") || { fail "no save dialog"; return 1; }
  sleep 1
  keys "$dialog" End shift+Home
  xdotool type --delay 40 "$2"
  keys "$dialog" Return
  wait_for_file "$3" || { fail "nothing saved to $3"; return 1; }
  sleep 1
}

# The template the editors open: a section with a parameter and a subsection
# that has a child of its own, then a second top-level section.
cat > "$work/sample.json" << 'EOF'
{ "author": "", "organization": "", "date": "",
  "lists": [
    [ { "childList": 1, "kind": 1, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "Адрес", "text": "г. " },
      { "childList": 0, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 0, "name": "Другое", "text": "" } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 1, "newLine": 1, "tab": 0, "name": "", "text": "Тула" },
      { "childList": 2, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 1, "name": "Улица", "text": "ул. " } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "", "text": "Ленина" } ] ] }
EOF
"$linux_tool" import-json "$work/sample.json" "$work/sample.tlv" > /dev/null

# The Linux editor: the same keys, each run with a settings profile of its own.
linux_run=0
run_linux_editor() { # keys-function arguments...
  linux_run=$((linux_run + 1))
  local profile=$work/linux-profile-$linux_run
  mkdir -p "$profile"
  XDG_CONFIG_HOME=$profile QT_QPA_PLATFORM=xcb "$linux_editor" "$@" > "$work/linux-editor-$linux_run.log" 2>&1 &
  echo $!
}

# ------------------------------------------------------------------ 3. the zip
# Starts the packaged editor in the background; its end (wineserver -k) goes unreported.
talver_exe() {
  (cd "$package" && exec "$wine" talver.exe "$@") > "$work/talver-exe.log" 2>&1 &
  disown
}
stop_windows_editors() { "$wineserver" -k 2> /dev/null || true; start_prefix "$package_prefix"; }
package=
unpack_package() {
    [ -n "$package" ] && return 0
  zip=$(ls "$build"/talver-*-win64.zip)
  rm -rf "$package_prefix" "$work/unpacked"
  mkdir -p "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  package=$(ls -d "$work"/unpacked/talver-*-win64)
  start_prefix "$package_prefix"
}

part_editor() {
  log "the package in an empty Wine prefix"
  unpack_package

  # The title names the file after the last "\" or "/", whichever the path uses;
  # a "/" switch is a switch and takes nothing with it.
  for argument in "$(winpath "$work/sample.tlv")" "Z:$work/sample.tlv" "/x $(winpath "$work/sample.tlv")"; do
    # shellcheck disable=SC2086  # the switch and the path are two arguments
    talver_exe $argument
    window=$(wait_for_title "Тальвер - создать sample.tlv") \
      || fail "talver.exe $argument: no window \"Тальвер - создать sample.tlv\" ($(windows_named '.' | xargs -r -n1 xdotool getwindowname | tr '\n' '|'))"
    stop_windows_editors
  done
  talver_exe /p "$(winpath "$work/sample.tlv")"
  wait_for_title "Тальвер - создать" > /dev/null || fail "talver.exe /p FILE: no window \"Тальвер - создать\""
  stop_windows_editors

  # F2, F3, F4 on the first top-level item, then Ctrl+S through the save dialog.
  windows_saved=$work/keys-windows.tlv
  talver_exe "$(winpath "$work/sample.tlv")"
  if window=$(wait_for_title "Тальвер - создать sample.tlv"); then
    keys "$window" F2 F3 F4
    save_as "$window" "$(winpath "$windows_saved")" "$windows_saved" || true
    wait_for_title "Тальвер - создать keys-windows.tlv" 10 > /dev/null \
      || fail "after the save the title is not \"Тальвер - создать keys-windows.tlv\""
  else
    fail "talver.exe did not open sample.tlv"
  fi
  linux_saved=$work/keys-linux.tlv
  pid=$(run_linux_editor "$work/sample.tlv")
  if window=$(wait_for_title "Тальвер - создать sample.tlv"); then
    keys "$window" F2 F3 F4
    save_as "$window" "$linux_saved" "$linux_saved" || true
  fi
  kill "$pid" 2> /dev/null || true
  if cmp -s "$windows_saved" "$work/sample.tlv"; then
    fail "F2 F3 F4 Ctrl+S: talver.exe saved the template unchanged"
  elif cmp -s "$windows_saved" "$linux_saved"; then
    echo "  F2 F3 F4 Ctrl+S: talver.exe and the Linux editor wrote the same $(stat -c %s "$linux_saved") bytes"
  else
    fail "F2 F3 F4 Ctrl+S: talver.exe wrote other bytes than the Linux editor ($windows_saved, $linux_saved)"
  fi

  # The recent-file list in the registry, as the editor left it (Wine writes the
  # registry files when its server stops): "File1" under Recent File List.
  "$wineserver" -k 2> /dev/null || true
  "$wineserver" -w 2> /dev/null || true
  registry_key='Software\ProVelmora\Тальвер - создать\Recent File List'
  if ! registry_value "$package_prefix/user.reg" "$registry_key" File1 > "$work/file1"; then
    fail "the registry has no value File1 under HKEY_CURRENT_USER\\$registry_key"
  elif [ "$(cat "$work/file1")" != "$(winpath "$windows_saved")" ]; then
    fail "the registry's File1 is \"$(cat "$work/file1")\", not \"$(winpath "$windows_saved")\""
  else
    echo "  HKEY_CURRENT_USER\\$registry_key: File1 = $(cat "$work/file1")"
  fi
  start_prefix "$package_prefix"

}

# ------------------------------------------------------------------ 4. the clipboard
part_clipboard() {
  log "the registered clipboard format between talver.exe and clipboard-peer.exe"
  unpack_package
  peer=$build/bin/clipboard-peer.exe
  block=$work/peer-block.bin
  talver_exe "$(winpath "$work/sample.tlv")"
  if window=$(wait_for_title "Тальвер - создать sample.tlv"); then
    keys "$window" ctrl+c
    if "$wine" "$peer" read "$(winpath "$block")" 20 > "$work/peer-read.out" 2> "$work/peer-read.err"; then
      echo "  clipboard-peer read $(stat -c %s "$block") bytes that talver.exe copied"
    else
      fail "clipboard-peer read nothing that talver.exe copied: $(cat "$work/peer-read.err")"
    fi
  else
    fail "talver.exe did not open sample.tlv"
  fi
  stop_windows_editors
  windows_pasted=$work/pasted-windows.tlv
  if [ -s "$block" ] && "$wine" "$peer" offer "$(winpath "$block")" 2> "$work/peer-offer.err"; then
    talver_exe
    if window=$(wait_for_title "Тальвер - создать"); then
      keys "$window" ctrl+v
      save_as "$window" "$(winpath "$windows_pasted")" "$windows_pasted" || true
    fi
  else
    fail "clipboard-peer could not offer the block: $(cat "$work/peer-offer.err" 2> /dev/null)"
  fi
  stop_windows_editors
  # The Linux editor: copy, New, paste, save (New keeps the empty information strings).
  linux_pasted=$work/pasted-linux.tlv
  pid=$(run_linux_editor "$work/sample.tlv")
  if window=$(wait_for_title "Тальвер - создать sample.tlv"); then
    keys "$window" ctrl+c ctrl+n ctrl+v
    save_as "$window" "$linux_pasted" "$linux_pasted" || true
  fi
  kill "$pid" 2> /dev/null || true
  # What both must hold: the start-up section, then the copied subtree.
  cat > "$work/pasted.json" << 'EOF'
{ "author": "", "organization": "", "date": "",
  "lists": [
    [ { "childList": 0, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 0, "name": "Новый раздел", "text": "" },
      { "childList": 1, "kind": 1, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "Адрес", "text": "г. " } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 1, "newLine": 1, "tab": 0, "name": "", "text": "Тула" },
      { "childList": 2, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 1, "name": "Улица", "text": "ул. " } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "", "text": "Ленина" } ] ] }
EOF
  "$linux_tool" import-json "$work/pasted.json" "$work/pasted-expected.tlv" > /dev/null
  if ! cmp -s "$windows_pasted" "$work/pasted-expected.tlv"; then
    fail "pasting the peer's block: talver.exe saved something else than the start-up section and the copied subtree ($windows_pasted)"
  elif ! cmp -s "$windows_pasted" "$linux_pasted"; then
    fail "pasting the peer's block: talver.exe saved other bytes than the Linux editor ($windows_pasted, $linux_pasted)"
  else
    echo "  the block that clipboard-peer offered was pasted and saved as the Linux editor saves it"
  fi
}

for part in ${TALVER_WINDOWS_PARTS:-$default_parts}; do "part_$part"; done
if [ "$failures" -ne 0 ]; then
  echo "== $failures Windows check(s) failed" >&2
  exit 1
fi
log "all Windows checks passed"
