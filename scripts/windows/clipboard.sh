#!/usr/bin/env bash
# Part "clipboard": a subtree copied in the packaged talver.exe is read by
# clipboard-peer.exe (a Win32 program of ours, registering "VelmoraTree" itself)
# and offered to a second talver.exe, which pastes it and saves what the Linux
# editor saves for the same keys.
source "$(dirname "$0")/common.sh"
source scripts/windows/editors.sh

log "the registered clipboard format between talver.exe and clipboard-peer.exe"
unpack_package
write_sample_template
sample=$work/sample.tlv
peer=$build/bin/clipboard-peer.exe
block=$work/peer-block.bin

talver_exe "$(winpath "$sample")"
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
  else
    fail "talver.exe did not start"
  fi
else
  fail "clipboard-peer could not offer the block: $(cat "$work/peer-offer.err" 2> /dev/null)"
fi
stop_windows_editors

# The Linux editor: copy, New, paste, save (New keeps the empty information strings).
linux_pasted=$work/pasted-linux.tlv
pid=$(run_linux_editor "$sample")
if window=$(wait_for_title "Тальвер - создать sample.tlv"); then
  keys "$window" ctrl+c ctrl+n ctrl+v
  save_as "$window" "$linux_pasted" "$linux_pasted" || true
else
  fail "the Linux editor did not open sample.tlv"
fi
kill "$pid" 2> /dev/null || true

# What both must hold: the start-up section, then the copied subtree.
cat > "$work/pasted.json" << 'JSON'
{ "author": "", "organization": "", "date": "",
  "lists": [
    [ { "childList": 0, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 0, "name": "Новый раздел", "text": "" },
      { "childList": 1, "kind": 1, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "Адрес", "text": "г. " } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 1, "newLine": 1, "tab": 0, "name": "", "text": "Тула" },
      { "childList": 2, "kind": 1, "choiceOne": 1, "newLine": 0, "tab": 1, "name": "Улица", "text": "ул. " } ],
    [ { "childList": 0, "kind": 0, "choiceOne": 0, "newLine": 0, "tab": 0, "name": "", "text": "Ленина" } ] ] }
JSON
"$linux_tool" import-json "$work/pasted.json" "$work/pasted-expected.tlv" > /dev/null
if ! cmp -s "$windows_pasted" "$work/pasted-expected.tlv"; then
  fail "pasting the peer's block: talver.exe saved something else than the start-up section and the copied subtree ($windows_pasted)"
elif ! cmp -s "$windows_pasted" "$linux_pasted"; then
  fail "pasting the peer's block: talver.exe saved other bytes than the Linux editor ($windows_pasted, $linux_pasted)"
else
  echo "  the block that clipboard-peer offered was pasted and saved as the Linux editor saves it"
fi
finish
