# shellcheck shell=bash
# shellcheck disable=SC2154  # set by common.sh, sourced before
# Drives editors on the part's X server as a person does, with xdotool, sourced
# by the parts that start talver.exe or the Linux editor (after common.sh):
# windows and their titles, keys, the save dialog, the packaged talver.exe in a
# Wine prefix of the part's own, the Linux editor with a profile of its own, and
# the template both open.

# The visible top-level windows whose title matches the pattern, one id a line.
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
  for _ in $(seq $((${2:-30} * 10))); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Saves through the save dialog that Ctrl+S opens in `window`: the whole name
# field replaced by `path` (Shift+Home from its end: Wine's edits take no
# Ctrl+A), then Return; done when the editor's title names the saved file.
save_as() { # window path-as-typed file-on-disk
  local before dialog
  before=$(windows_shown)
  keys "$1" ctrl+s
  dialog=$(wait_for_new_window "$before") || { fail "no save dialog"; return 1; }
  keys "$dialog" End shift+Home
  xdotool type --delay 40 "$2"
  keys "$dialog" Return
  wait_for_file "$3" || { fail "nothing saved to $3"; return 1; }
  wait_for_title "Тальвер - создать $(basename "$3")" 30 > /dev/null \
    || { fail "after the save to $3 the title does not name it"; return 1; }
}

# The packaged editor: the zip unpacked into the part's folder, run in an empty
# Wine prefix of the part's own.
package=
package_prefix=$work/package-prefix
unpack_package() {
  local zip
  zip=$(ls "$build"/talver-*-win64.zip)
  rm -rf "$package_prefix" "$work/unpacked"
  mkdir -p "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  package=$(ls -d "$work"/unpacked/talver-*-win64)
  start_prefix "$package_prefix"
}
# Starts the packaged editor in the background; its end (wineserver -k) goes unreported.
talver_exe() {
  (cd "$package" && exec "$wine" talver.exe "$@") >> "$work/talver-exe.log" 2>&1 &
  disown
}
# Ends every program of the package's prefix and starts its server again.
stop_windows_editors() {
  stop_prefix "$package_prefix"
  start_prefix "$package_prefix"
}

# The Linux editor: the same keys, each run with a settings profile of its own.
linux_editor=$linux_build/bin/talver
linux_tool=$linux_build/bin/talver-tool
linux_run=0
run_linux_editor() { # arguments... -> its process id
  linux_run=$((linux_run + 1))
  local profile=$work/linux-profile-$linux_run
  mkdir -p "$profile"
  XDG_CONFIG_HOME=$profile QT_QPA_PLATFORM=xcb "$linux_editor" "$@" > "$work/linux-editor-$linux_run.log" 2>&1 &
  echo $!
}

# The template the editors open, $work/sample.tlv: a section with a parameter
# and a subsection that has a child of its own, then a second top-level section.
write_sample_template() {
  cat > "$work/sample.json" << 'JSON'
{ "author": "", "organization": "", "date": "",
  "lists": [
    [ { "childList": 1, "kind": 1, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "Адрес", "text": "г. " },
      { "childList": 0, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 0, "name": "Другое", "text": "" } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 1, "newLine": 1, "tab": 0, "name": "", "text": "Тула" },
      { "childList": 2, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 1, "name": "Улица", "text": "ул. " } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "", "text": "Ленина" } ] ] }
JSON
  "$linux_tool" import-json "$work/sample.json" "$work/sample.tlv" > /dev/null
}
