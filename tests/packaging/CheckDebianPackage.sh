#!/usr/bin/env bash
# Builds the .deb from a build tree and checks it as Debian and a desktop would:
# lintian finds no error and no warning that the package does not override with
# a reason, the control fields, the stripped programs, the documents, the manual
# pages, the bash completion, the AppStream and desktop files, the icons, and the
# extracted editor itself, which starts with Qt's Russian texts found.
#   CheckDebianPackage.sh BUILD_DIR WORK_DIR [CPACK]
set -euo pipefail
build=$1
work=$2
cpack=${3:-cpack}
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "== the package"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/talver_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single talver_*.deb: ${debs[*]}"
deb=${debs[0]}

echo "== lintian"
lintian --fail-on error,warning --display-level ">=warning" "$deb" || fail "lintian reports errors or warnings"

echo "== control fields"
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Maintainer) =~ ^[^\<]*[A-Za-z][^\<]*\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer without a name: $(field Maintainer)"
description=$(field Description)
summary=${description%%$'\n'*}
[[ $summary != talver* && $summary != Talver* ]] || fail "the summary starts with the package name: $summary"
[ "$(printf '%s\n' "$description" | wc -l)" -ge 4 ] || fail "the long description is too short"
depends=$(field Depends)
# Every dependency by name, and each of them a package this machine has.
names=$(printf '%s\n' "$depends" | tr ',' '\n' | sed -E 's/^ *//; s/[ (].*//' | sort -u)
for name in qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6; do
    grep -qx "$name" <<<"$names" || fail "Depends lacks $name: $depends"
done
for name in $names; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
        fail "Depends names $name, which is not an installed package here"
done

echo "== the files"
root=$work/root
dpkg-deb -x "$deb" "$root"
# talver-tool's ODT and PDF writer lies in the package's private folder.
programs=(usr/bin/talver usr/bin/talver-tool usr/lib/talver/talver-export)
for program in "${programs[@]}"; do
    [ -x "$root/$program" ] || fail "the package has no program $program"
    sections=$(readelf -S --wide "$root/$program")
    ! grep -qE '\.symtab|\.debug_' <<<"$sections" || fail "$program is not stripped"
done
# The stripped programs' symbols are in files of their own, found by build id.
for program in "${programs[@]}"; do
    id=$(readelf --notes "$root/$program" | sed -n 's/.*Build ID: //p')
    symbols=$build/packaging/debug/.build-id/${id:0:2}/${id:2}.debug
    readelf -S --wide "$symbols" 2>/dev/null | grep -q '\.debug_info' || fail "no debug symbols for $program at $symbols"
done

doc=$root/usr/share/doc/talver
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
version=$(field Version)
gzip -dc "$doc/changelog.Debian.gz" | head -1 | grep -q "^talver ($version) " ||
    fail "changelog.Debian.gz does not begin with version $version"

for page in man1/talver.1.gz man1/talver-tool.1.gz ru/man1/talver.1.gz ru/man1/talver-tool.1.gz; do
    file=$root/usr/share/man/$page
    [ -f "$file" ] || fail "no manual page $page"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/ru/man1/talver.1.gz" 2>/dev/null |
    grep -q "ОПИСАНИЕ" || fail "the Russian manual page is not Russian"

echo "== the usage"
usage=$("$root/usr/bin/talver" --help) || fail "talver --help exits with $?"
grep -q "^Использование: talver" <<<"$usage" || fail "talver --help: $usage"

echo "== the tool's ODT and PDF, without a display"
# The example of docs/file-format.md: one section "Новый раздел".
printf '\xD0\x03\x00abc\x03\x00def\x00\x00\x01\x00\x01\x00\x00\x00\x00\x00\x01\x01\x00\x00\x0C\x00%s\x00\x00' \
    $'\xCD\xEE\xE2\xFB\xE9\x20\xF0\xE0\xE7\xE4\xE5\xEB' > "$work/section.tlv"
for copy in copy.odt copy.pdf; do
    (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$root/usr/bin/talver-tool" export "$work/section.tlv" "$work/$copy") ||
        fail "the extracted talver-tool does not export $copy"
done
[ "$(head -c 2 "$work/copy.odt")" = PK ] || fail "copy.odt is no ODT"
pdftotext -enc UTF-8 "$work/copy.pdf" - | grep -qx "Новый раздел" || fail "copy.pdf does not show the section"

echo "== bash completion"
mkdir -p "$work/files/folder"
touch "$work/files/letter.tlv" "$work/files/mirror.json" "$work/files/notes.txt" "$work/files/copy.pdf"
completion=$root/usr/share/bash-completion/completions/talver-tool
# Completes the words after "talver-tool" in the folder of files; prints the
# offers sorted, one a line.
complete_words() {
    (
        cd "$work/files"
        PATH=$root/usr/bin:$PATH bash -c '
            source /usr/share/bash-completion/bash_completion
            source "$1"
            shift
            COMP_WORDS=(talver-tool "$@")
            COMP_CWORD=$#
            COMP_LINE="${COMP_WORDS[*]}"
            COMP_POINT=${#COMP_LINE}
            _talver_tool talver-tool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
            printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$@"
    )
}
expect_completion() {
    local expected=$1
    shift
    local got
    got=$(complete_words "$@" | paste -sd ' ')
    [ "$got" = "$expected" ] || fail "completing 'talver-tool $*': '$got', expected '$expected'"
}
expect_completion "--help --version check dump export export-json import-json" ""
expect_completion "export export-json" "ex"
expect_completion "folder letter.tlv" dump ""
expect_completion "folder mirror.json" import-json ""
expect_completion "folder letter.tlv" import-json mirror.json ""
expect_completion "folder mirror.json" export-json letter.tlv ""
expect_completion "copy.pdf folder notes.txt" export letter.tlv ""
expect_completion "" dump letter.tlv ""

echo "== AppStream and the desktop entry"
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --pedantic --no-net "${metainfo[@]}" || fail "appstreamcli validate"
grep -q '<screenshot type="default">' "${metainfo[0]}" || fail "AppStream has no screenshot"
grep -q '<content_rating type="oars-1.1"' "${metainfo[0]}" || fail "AppStream has no content rating"
desktop-file-validate "$root/usr/share/applications/talver.desktop" || fail "desktop-file-validate"
for key in "Keywords=" "Keywords\[ru\]="; do
    grep -q "^$key" "$root/usr/share/applications/talver.desktop" || fail "the desktop entry has no $key"
done

echo "== icons"
# Drawn by whole-factor scaling from the 16-colour pictures: each icon holds
# only those colours; interpolation would have mixed new ones.
palette=" 0 0 0|128 0 0|0 128 0|128 128 0|0 0 128|128 0 128|0 128 128|192 192 192|128 128 128|255 0 0|0 255 0|255 255 0|0 0 255|255 0 255|0 255 255|255 255 255"
for size in 16 22 24 32 48 64 128 256; do
    for icon in apps/talver.png mimetypes/application-x-talver-template.png; do
        png=$root/usr/share/icons/hicolor/${size}x$size/$icon
        [ -f "$png" ] || fail "no icon $png"
        file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not $size x $size"
        while read -r r g b _; do
            [[ "|$palette|" == *"|$(printf '%3d %3d %3d' "$r" "$g" "$b" | sed -E 's/ +/ /g')|"* ]] ||
                fail "$png has the colour $r $g $b, which the pictures do not"
        done < <(pngtopam "$png" | ppmhist -noheader)
    done
done
grep -q '<icon name="application-x-talver-template"/>' "$root/usr/share/mime/packages/talver.xml" ||
    fail "the MIME type names no icon"

echo "== the extracted editor starts with Qt's Russian texts"
# On a real X server: the window opens, Ctrl+S brings up Qt's save dialog,
# whose title comes from Qt's translations ("Save As" without them).
profile=$work/profile
mkdir -p "$profile"
XDG_CONFIG_HOME=$profile HOME=$profile QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c '
        "$1" &
        editor=$!
        trap "kill $editor 2>/dev/null" EXIT
        window=$(xdotool search --all --sync --onlyvisible --pid $editor --name "^Тальвер - создать$" | head -1)
        xdotool windowfocus --sync "$window" key ctrl+s
        dialog=$(xdotool search --all --sync --onlyvisible --pid $editor --name "^(Сохранить как|Save As)$" | head -1)
        title=$(xdotool getwindowname "$dialog")
        [ "$title" = "Сохранить как" ] || { echo "the save dialog is titled \"$title\"" >&2; exit 1; }
    ' _ "$root/usr/bin/talver" || fail "the extracted editor showed no Russian save dialog"

echo "Debian package checked: $deb"
