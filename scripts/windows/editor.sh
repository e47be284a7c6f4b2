#!/usr/bin/env bash
# Part "editor": the zip, unpacked into an empty Wine prefix. talver.exe FILE
# shows its window titled with the file's name, F2, F3, F4 and Ctrl+S through
# the save dialog write the bytes that the Linux editor writes for the same
# keys, and the registry holds the saved file in the recent-file list afterwards.
source "$(dirname "$0")/common.sh"
source scripts/windows/editors.sh
source scripts/windows/registry.sh

log "the package in an empty Wine prefix"
unpack_package
write_sample_template
sample=$work/sample.tlv

# The title names the file after the last "\" or "/", whichever the path uses;
# a "/" switch is a switch and takes nothing with it.
for argument in "$(winpath "$sample")" "Z:$sample" "/x $(winpath "$sample")"; do
  # shellcheck disable=SC2086  # the switch and the path are two arguments
  talver_exe $argument
  wait_for_title "Тальвер - создать sample.tlv" > /dev/null \
    || fail "talver.exe $argument: no window \"Тальвер - создать sample.tlv\" ($(windows_named '.' | xargs -r -n1 xdotool getwindowname | tr '\n' '|'))"
  stop_windows_editors
done
talver_exe /p "$(winpath "$sample")"
wait_for_title "Тальвер - создать" > /dev/null || fail "talver.exe /p FILE: no window \"Тальвер - создать\""
stop_windows_editors

# F2, F3, F4 on the first top-level item, then Ctrl+S through the save dialog.
windows_saved=$work/keys-windows.tlv
talver_exe "$(winpath "$sample")"
if window=$(wait_for_title "Тальвер - создать sample.tlv"); then
  keys "$window" F2 F3 F4
  save_as "$window" "$(winpath "$windows_saved")" "$windows_saved" || true
else
  fail "talver.exe did not open sample.tlv"
fi
linux_saved=$work/keys-linux.tlv
pid=$(run_linux_editor "$sample")
if window=$(wait_for_title "Тальвер - создать sample.tlv"); then
  keys "$window" F2 F3 F4
  save_as "$window" "$linux_saved" "$linux_saved" || true
else
  fail "the Linux editor did not open sample.tlv"
fi
kill "$pid" 2> /dev/null || true
if cmp -s "$windows_saved" "$sample"; then
  fail "F2 F3 F4 Ctrl+S: talver.exe saved the template unchanged"
elif cmp -s "$windows_saved" "$linux_saved"; then
  echo "  F2 F3 F4 Ctrl+S: talver.exe and the Linux editor wrote the same $(stat -c %s "$linux_saved") bytes"
else
  fail "F2 F3 F4 Ctrl+S: talver.exe wrote other bytes than the Linux editor ($windows_saved, $linux_saved)"
fi

# The recent-file list in the registry, as the editor left it: "File1" under
# Recent File List.
stop_prefix "$package_prefix"
registry_key='Software\ProVelmora\Тальвер - создать\Recent File List'
if ! registry_value "$package_prefix/user.reg" "$registry_key" File1 > "$work/file1"; then
  fail "the registry has no value File1 under HKEY_CURRENT_USER\\$registry_key"
elif [ "$(cat "$work/file1")" != "$(winpath "$windows_saved")" ]; then
  fail "the registry's File1 is \"$(cat "$work/file1")\", not \"$(winpath "$windows_saved")\""
else
  echo "  HKEY_CURRENT_USER\\$registry_key: File1 = $(cat "$work/file1")"
fi
finish
