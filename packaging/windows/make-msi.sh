#!/usr/bin/env bash
# Builds the Windows Installer package from the zip, with wixl and msibuild
# (Debian's wixl and msitools): the same files, installed for the current user
# (talver.wxs says what else it installs).
#   make-msi.sh ZIP VERSION ICON OUT
# VERSION is the product version (the zip's, or a later one to try an upgrade);
# Windows Installer compares its first three fields only.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 ZIP VERSION ICON OUT" >&2; exit 2; }
zip=$(realpath "$1")
version=$2
icon=$(realpath "$3")
out=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes the sources' paths relative to the .wxs file: everything goes into
# one folder.
(cd "$work" && cmake -E tar xf "$zip")
files=$(cd "$work" && ls -d talver-*-win64)
cp "$here/talver.wxs" "$icon" "$work/"
(cd "$work" && find "$files" -type f ! -path "$files/talver.exe" | LC_ALL=C sort \
  | wixl-heat --win64 -p "$files/" --directory-ref INSTALLDIR --component-group PackageFiles \
    --var var.SourceDir > files.wxs)
(cd "$work" && wixl -a x64 -D Win64=yes -D "Version=$version" -D "SourceDir=$files" -D "IconFile=$(basename "$icon")" \
  -o package.msi talver.wxs files.wxs)

# The Russian texts (see talver.wxs): code page 1251 first, so that msibuild
# stores them in it.
printf '\r\n\r\n1251\t_ForceCodepage\r\n' > "$work/_ForceCodepage.idt"
msibuild "$work/package.msi" -i "$work/_ForceCodepage.idt"
queries=()
while IFS= read -r query; do [ -n "$query" ] && queries+=(-q "$query"); done < "$here/texts.sql"
msibuild "$work/package.msi" "${queries[@]}"
name=$(msiinfo export "$work/package.msi" Property | sed -n 's/^ProductName\t//p' | tr -d '\r')
[ "$name" = "Тальвер - создать" ] || { echo "the package's name came out as \"$name\"" >&2; exit 1; }
mv "$work/package.msi" "$out"
