#!/usr/bin/env bash
# Part "tool": talver-tool.exe against the Linux talver-tool on the test corpus,
# the same output and exit status of check, dump and export-json, and the same
# bytes from import-json; then export in every format from the zip as a user
# unpacks it, ODT and PDF through its talver-export.exe, each copy read by the
# same reader as the Linux tool's (tests/export/read_export.py, pdftotext).
source "$(dirname "$0")/common.sh"

linux_tool=$linux_build/bin/talver-tool
tool_exe=$build/bin/talver-tool.exe
start_prefix "$build/wine-prefix"
log "talver-tool.exe against the Linux talver-tool"

compared=0
# Runs the command with both programs in `folder`, the files by bare name, so
# that messages naming a file read the same: $work/NAME.linux.{out,err,rc} and
# $work/NAME.win.{out,err,rc}. An argument "OUT" becomes out-linux.tlv or out-win.tlv,
# "OUT.EXT" out-linux.EXT or out-win.EXT, a file of each side's own in `folder`.
run_both() { # folder name command arguments...
  local folder=$1 name=$2 side argument
  shift 2
  local program args
  for side in linux win; do
    if [ "$side" = linux ]; then program=("$linux_tool"); else program=("$wine" "$tool_exe"); fi
    args=()
    for argument in "$@"; do
      case $argument in
        OUT) args+=("out-$side.tlv") ;;
        OUT.*) args+=("out-$side${argument#OUT}") ;;
        *) args+=("$argument") ;;
      esac
    done
    (
      cd "$folder"
      "${program[@]}" "${args[@]}" > "$work/$name.$side.out" 2> "$work/$name.$side.err"
      echo $? > "$work/$name.$side.rc"
    ) || true
  done
  compared=$((compared + 1))
}
same() { # name what... -> fails for each `what` (out, err, rc) in which the two sides differ
  local name=$1 what
  shift
  for what in "$@"; do
    cmp -s "$work/$name.linux.$what" "$work/$name.win.$what" \
      || fail "$name: the $what differs (Linux: $work/$name.linux.$what, Windows: $work/$name.win.$what)"
  done
}

for file in fuzz/corpus/load/*.tlv tests/cli/data/*.tlv; do
  for command in check dump export-json; do
    name=$command-$(basename "$file")
    run_both "$(dirname "$file")" "$name" "$command" "$(basename "$file")"
    same "$name" out err rc
  done
done

# import-json: the corpus of JSON texts, and every export of the templates above.
json=$work/json
mkdir -p "$json"
cp fuzz/corpus/json/*.json "$json/"
for out in "$work"/export-json-*.tlv.linux.out; do
  if [ "$(cat "${out%.out}.rc")" -eq 0 ]; then
    cp "$out" "$json/$(basename "${out%.tlv.linux.out}" | sed 's/^export-json-//').json"
  fi
done
for input in "$json"/*.json; do
  base=$(basename "$input" .json)
  rm -f "$json/out-linux.tlv" "$json/out-win.tlv"
  run_both "$json" "import-json-$base" import-json "$base.json" OUT
  same "import-json-$base" err rc
  if [ -f "$json/out-linux.tlv" ] || [ -f "$json/out-win.tlv" ]; then
    cmp -s "$json/out-linux.tlv" "$json/out-win.tlv" || fail "import-json $base.json: other bytes"
  fi
done
# export: the readable copy, by the zip's talver-tool.exe, which starts the
# zip's talver-export.exe for ODT and PDF (Qt's default platform, no window).
if [ "$gui" = ON ]; then
  zip=$(ls "$build"/talver-*-win64.zip)
  mkdir -p "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$zip")
  unpacked=$(ls -d "$work"/zip/talver-*-win64)
  [ -f "$unpacked/talver-export.exe" ] || fail "the zip has no talver-export.exe beside talver-tool.exe"
  tool_exe=$unpacked/talver-tool.exe # run_both's Windows side from here on
  # What a reader of the format sees, so that two writers' bytes (times, zip
  # entries, line ends) need not agree.
  seen() { # format file
    case $1 in
      txt) tr -d '\r' < "$2" ;;
      html) cat "$2" ;;
      odt) python3 tests/export/read_export.py odt "$2" ;;
      # The empty lines follow the layout's spacing, which the fonts of Wine's
      # and Linux's Qt set a little apart: the text is what counts.
      pdf) pdftotext -enc UTF-8 "$2" - | tr -d '\f' | grep -v '^$' ;;
    esac
  }
  exports=$work/exports
  mkdir -p "$exports"
  "$linux_tool" import-json docs/sample-contract.json "$exports/contract.tlv"
  cp tests/cli/data/*.tlv "$exports/"
  for file in "$exports"/*.tlv; do
    base=$(basename "$file" .tlv)
    for format in txt html odt pdf; do
      name=export-$base.$format
      run_both "$exports" "$name" export "$base.tlv" "OUT.$format"
      same "$name" out err rc
      [ "$(cat "$work/$name.win.rc")" -eq 0 ] || { fail "$name: status $(cat "$work/$name.win.rc")"; continue; }
      if cmp -s <(seen "$format" "$exports/out-linux.$format") <(seen "$format" "$exports/out-win.$format"); then
        rm -f "$exports/out-linux.$format" "$exports/out-win.$format"
      else
        fail "$name: the Windows copy reads otherwise than the Linux one (both are in $exports)"
      fi
    done
  done
  # Without its helper the tool says so and writes nothing.
  lonely=$work/lonely
  cp -r "$unpacked" "$lonely"
  rm "$lonely/talver-export.exe"
  (cd "$exports" && "$wine" "$lonely/talver-tool.exe" export contract.tlv lonely.pdf > /dev/null 2> "$work/lonely.err") \
    && fail "export without talver-export.exe succeeded"
  grep -q "^talver-tool: cannot export to 'lonely.pdf': '.*talver-export.exe', which writes ODT and PDF, is missing" \
    "$work/lonely.err" || fail "export without talver-export.exe: $(cat "$work/lonely.err")"
  [ ! -e "$exports/lonely.pdf" ] || fail "export without talver-export.exe left lonely.pdf"
fi

echo "  $compared runs compared"
finish
