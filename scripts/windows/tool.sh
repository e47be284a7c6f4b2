#!/usr/bin/env bash
# Part "tool": talver-tool.exe against the Linux talver-tool on the test corpus,
# the same output and exit status of check, dump and export-json, and the same
# bytes from import-json.
source "$(dirname "$0")/common.sh"

linux_tool=$linux_build/bin/talver-tool
tool_exe=$build/bin/talver-tool.exe
start_prefix "$build/wine-prefix"
log "talver-tool.exe against the Linux talver-tool"

compared=0
# Runs the command with both programs in `folder`, the files by bare name, so
# that messages naming a file read the same: $work/NAME.linux.{out,err,rc} and
# $work/NAME.win.{out,err,rc}. An argument "OUT" becomes out-linux.tlv or out-win.tlv,
# a file of each side's own in `folder`.
run_both() { # folder name command arguments...
  local folder=$1 name=$2 side argument
  shift 2
  local program args
  for side in linux win; do
    if [ "$side" = linux ]; then program=("$linux_tool"); else program=("$wine" "$tool_exe"); fi
    args=()
    for argument in "$@"; do [ "$argument" = OUT ] && args+=("out-$side.tlv") || args+=("$argument"); done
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
echo "  $compared runs compared"
finish
