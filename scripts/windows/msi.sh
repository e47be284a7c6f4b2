#!/usr/bin/env bash
# Part "msi": the Windows Installer package in an empty Wine prefix, as a user
# without administrator rights installs it. msiexec /i ... /qn installs the
# zip's files, the Start-menu shortcut with the program's icon, the .tlv file
# type and the entry among the installed programs; the installed talver-tool.exe
# exports to PDF through the installed talver-export.exe; the file type's open
# command opens a template in talver.exe; a package of a later version replaces it in
# place, and the earlier one then refuses to replace that; msiexec /x ... /qn
# removes all of it and leaves the editor's settings.
source "$(dirname "$0")/common.sh"
source scripts/windows/editors.sh
source scripts/windows/registry.sh

msi=$(ls "$build"/talver-*-win64.msi)
version=${msi##*/talver-}
version=${version%-win64.msi}
zip=$build/talver-$version-win64.zip
# The later version: the third field, which Windows Installer compares.
IFS=. read -r major minor patch _ <<< "$version"
later=$major.$minor.$((patch + 1)).0
packaging/windows/make-msi.sh "$zip" "$later" "$build/app/talver.ico" "$work/talver-$later-win64.msi"
log "the MSI in an empty Wine prefix: $version, then $later over it"

prefix=$work/prefix
start_prefix "$prefix"
unpacked=$work/zip
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
unpacked=$(ls -d "$unpacked"/talver-*-win64)
write_sample_template

user_folder=$(find "$prefix/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n 1)
installed=$user_folder/AppData/Local/Programs/Тальвер
shortcut="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Тальвер - создать.lnk"
windows_installed="C:\\users\\$(basename "$user_folder")\\AppData\\Local\\Programs\\Тальвер"
progid=ProVelmora.Talver.Template
uninstall='Software\Microsoft\Windows\CurrentVersion\Uninstall'
profile='Software\ProVelmora\Тальвер - создать'

msiexec() { # arguments... -> fails when msiexec does
  "$wine" msiexec "$@" > /dev/null 2>&1 || { fail "msiexec $*: status $?"; return 1; }
}
# A value of the class registry: the user's classes on Windows, the machine's
# under Wine 8, which writes a per-user package's HKCR there.
class_value() { # key name
  registry_value "$prefix/user.reg" "Software\\Classes\\$1" "$2" 2> /dev/null \
    || registry_value "$prefix/system.reg" "Software\\Classes\\$1" "$2"
}
has_class_key() { # key
  registry_has_key "$prefix/user.reg" "Software\\Classes\\$1" || registry_has_key "$prefix/system.reg" "Software\\Classes\\$1"
}
# The installed-programs entries named "Тальвер - создать" (Wine keeps even a
# per-user package's entry among the machine's).
uninstall_entries() {
  local file
  for file in "$prefix/user.reg" "$prefix/system.reg"; do
    registry_keys_with "$file" "$uninstall" DisplayName "Тальвер - создать" | sed "s|^|$file |"
  done
}
expect_value() { # what actual expected
  [ "$2" = "$3" ] || fail "$1 is \"$2\", not \"$3\""
}
# Prints the line when no check failed since `failures` was `before`.
passed_since() { # before line
  [ "$failures" -eq "$1" ] && echo "  $2"
  return 0
}

# Checks what an installation of `version` must have left.
check_installed() { # version
  local file relative entries entry_file entry
  while IFS= read -r file; do
    relative=${file#"$unpacked"/}
    cmp -s "$file" "$installed/$relative" || fail "$version: $relative is not installed as the zip holds it"
  done < <(find "$unpacked" -type f)
  [ "$(cd "$installed" && find . -type f | wc -l)" -eq "$(cd "$unpacked" && find . -type f | wc -l)" ] \
    || fail "$1: other files than the zip's in $installed"

  if [ -f "$shortcut" ]; then
    # A shell link keeps its target's parts and its icon's place in UTF-16.
    local link icon
    link=$(strings -el "$shortcut")
    grep -qx talver.exe <<< "$link" || fail "$1: the shortcut does not start talver.exe"
    icon=$(grep -o 'C:\\.*\\talver\.ico$' <<< "$link" | head -n 1)
    cmp -s "$build/app/talver.ico" "$prefix/drive_c/$(printf '%s' "${icon#C:\\}" | tr '\\' /)" \
      || fail "$1: the shortcut's icon is not the program's (${icon:-none})"
  else
    fail "$1: no shortcut \"$shortcut\""
  fi

  expect_value ".tlv's file type" "$(class_value .tlv @)" "$progid"
  expect_value "the file type's name" "$(class_value "$progid" @)" "Шаблон Тальвер"
  expect_value "the file type's icon" "$(class_value "$progid\\DefaultIcon" @)" "$windows_installed\\talver.exe,0"
  expect_value "the open command" "$(class_value "$progid\\shell\\open\\command" @)" \
    "\"$windows_installed\\talver.exe\" \"%1\""

  entries=$(uninstall_entries)
  if [ "$(grep -c . <<< "$entries")" -ne 1 ]; then
    fail "$1: not one entry among the installed programs: ${entries:-none}"
  else
    read -r entry_file entry <<< "$entries"
    expect_value "the entry's version" "$(registry_value "$entry_file" "$entry" DisplayVersion)" "$1"
    expect_value "the entry's publisher" "$(registry_value "$entry_file" "$entry" Publisher)" ProVelmora
    registry_value "$entry_file" "$entry" UninstallString > /dev/null || fail "$1: the entry has no UninstallString"
    # Its icon: the product's, kept by Windows Installer as ProductIcon.
    grep -a -q '^"ProductIcon"=.*talver.ico"$' "$prefix/user.reg" "$prefix/system.reg" \
      || fail "$1: the installed program has no icon (ProductIcon)"
  fi
}

before=$failures
msiexec /i "$(winpath "$msi")" /qn
stop_prefix "$prefix"
check_installed "$version"
passed_since "$before" "$version installed: the zip's $(find "$unpacked" -type f | wc -l) files, the shortcut, the file type and the entry"

# The installed talver-tool.exe writes a PDF through the installed talver-export.exe.
before=$failures
start_prefix "$prefix"
(cd "$work" && "$wine" "$installed/talver-tool.exe" export sample.tlv sample.pdf > /dev/null 2> "$work/export.err") \
  || fail "the installed talver-tool.exe does not export to PDF: $(cat "$work/export.err")"
pdftotext -enc UTF-8 "$work/sample.pdf" - 2> /dev/null | grep -qx "Адрес" || fail "the installed tool's sample.pdf does not show \"Адрес\""
stop_prefix "$prefix"
passed_since "$before" "the installed talver-tool.exe exports sample.tlv to PDF through talver-export.exe"

# The file type's open command, as Explorer runs it (ShellExecute through start).
start_prefix "$prefix"
(cd "$work" && exec "$wine" start /unix "$work/sample.tlv") > "$work/start.log" 2>&1 &
if wait_for_title "Тальвер - создать sample.tlv" > /dev/null; then
  echo "  start sample.tlv: the installed talver.exe shows \"Тальвер - создать sample.tlv\""
else
  fail "start sample.tlv opened no window \"Тальвер - создать sample.tlv\": $(cat "$work/start.log")"
fi
stop_prefix "$prefix"

# The editor's settings, which the uninstallation must keep.
start_prefix "$prefix"
"$wine" reg add "HKCU\\$profile\\Recent File List" /v File1 /t REG_SZ /d 'C:\template.tlv' /f > /dev/null
before=$failures
msiexec /i "$(winpath "$work/talver-$later-win64.msi")" /qn
stop_prefix "$prefix"
check_installed "$later"
passed_since "$before" "$later replaced $version in place"

# The earlier package refuses to replace the later one.
before=$failures
start_prefix "$prefix"
if "$wine" msiexec /i "$(winpath "$msi")" /qn > /dev/null 2>&1; then
  fail "$version installed over $later"
fi
stop_prefix "$prefix"
check_installed "$later"
passed_since "$before" "$version refused to replace $later"

before=$failures
start_prefix "$prefix"
msiexec /x "$(winpath "$work/talver-$later-win64.msi")" /qn
stop_prefix "$prefix"
[ ! -e "$installed" ] || fail "after the removal $installed is left: $(cd "$installed" && find . | head -n 5 | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "after the removal the shortcut is left"
for key in .tlv "$progid"; do ! has_class_key "$key" || fail "after the removal the class key $key is left"; done
[ -z "$(uninstall_entries)" ] || fail "after the removal the installed programs still list it"
expect_value "after the removal the settings' File1" \
  "$(registry_value "$prefix/user.reg" "$profile\\Recent File List" File1)" 'C:\template.tlv'
passed_since "$before" "removed: the files, the shortcut, the file type and the entry; the settings are kept"
finish
