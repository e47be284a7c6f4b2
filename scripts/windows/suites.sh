#!/usr/bin/env bash
# Part "suites": every test suite of the Windows build under Wine. ctest runs
# each .exe through Wine, the model and tool cases side by side, the Qt cases one
# at a time. Each case of the Linux build that the Windows build lacks, and each
# case of the Windows build left out here, is named with its reason; a Linux
# case missing under Wine without a reason fails the part.
source "$(dirname "$0")/common.sh"
source scripts/windows/skipped-cases.sh

prefix=$build/wine-prefix
start_prefix "$prefix"
# The test programs of the build tree take Qt's DLLs from the Qt prefix.
export WINEPATH=$qt_prefix/bin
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

# ctest's names, without the note on a parameter's value ("  # GetParam() = ..."),
# which may print an object's bytes that differ from build to build.
list_tests() { { ctest --test-dir "$1" -N 2> /dev/null || true; } | sed -n 's/^ *Test *#[0-9]*: //p' | sed 's/  # .*//' | sort; }
if [ "$gui" = ON ]; then
  list_tests "$linux_build" > "$work/linux-tests"
else
  # The GUI suites' cases have a lower-case suite prefix; the tool's are cli.*.
  list_tests "$linux_build" | awk '!/^[a-z0-9_]+\./ || /^cli\./' > "$work/linux-tests"
  log "the GUI suites are not built (TALVER_GUI=OFF)"
fi
list_tests "$build" > "$work/windows-tests"

log "cases not run under Wine"
for name in "${!left_out_under_wine[@]}"; do printf '  %s: %s\n' "$name" "${left_out_under_wine[$name]}"; done
# A Linux build with only the programs (scripts/test-windows.sh builds no more)
# lists each unbuilt test program as one NAME_NOT_BUILT: its cases are unknown.
if grep -q '_NOT_BUILT$' "$work/linux-tests"; then
  log "the Linux build's test programs are not all built (scripts/test.sh builds them): the Linux-only cases are not compared"
  : > "$work/linux-tests"
fi
while read -r name; do
  if reason=$(linux_only_reason "$name"); then
    printf '  %s: %s\n' "$name" "$reason"
  else
    fail "$name runs on Linux only, and scripts/windows/skipped-cases.sh gives no reason"
  fi
done < <(comm -23 "$work/linux-tests" "$work/windows-tests")

# A case takes seconds; a program that Wine leaves hanging at its start on a
# busy machine is ended after this many and then counts as a start failure.
case_timeout=${TALVER_WINE_CASE_TIMEOUT:-180}
# The print and preview cases leave their PDFs here for poppler's readers, which
# run on Linux only (see read_printed_pdfs).
read_on_linux=$work/read-on-linux
mkdir -p "$read_on_linux"
TALVER_READ_ON_LINUX=$(winpath "$read_on_linux")
export TALVER_READ_ON_LINUX
log "the test suites under Wine (log: $build/ctest.log)"
rm -f "$build/ctest-rerun.log"
skip_pattern=$(printf '^%s$|' "${!left_out_under_wine[@]}" | sed 's/|$//; s/\./\\./g')
suites_status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$case_timeout" -E "$skip_pattern" > "$build/ctest.log" 2>&1 \
  || suites_status=$?
grep -E '^[0-9]+% tests passed|\*\*\*|Not Run' "$build/ctest.log" || true
log "by suite"
awk '
  / Test +#[0-9]+: / {
    name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
    if (name ~ /^cli\./) suite = "talver-tool"
    else if (name ~ /^fuzz_/) suite = "fuzz corpus replay"
    else if (name ~ /^[a-z]+\./) { suite = name; sub(/\..*/, "", suite) }
    else suite = "model"
    if ($0 ~ / Passed /) passed[suite]++; else if ($0 ~ /\*\*\*Skipped /) skipped[suite]++; else failed[suite]++
    seen[suite] = 1
  }
  END { for (s in seen) printf "  %-20s %4d passed, %d skipped, %d failed\n", s, passed[s], skipped[s], failed[s] }
' "$build/ctest.log" | sort

# The output of one case as the log of a run holds it, at most 80 lines, so
# that the reason of a failure shows where the part's output is read.
print_case_output() { # name log
  NAME="$1" awk '
    index($0, "\"" ENVIRON["NAME"] "\" start time:") == 1 { inside = 1; next }
    inside && /^<end of output>$/ { inside = 0 }
    inside { print "  | " $0 }
  ' "$2" | head -n 80
}

# Under Wine a program now and then fails to start on a busy machine: it ends
# at once, or hangs until its timeout, before any case ran. Such failures run once
# more, each named here. A case that ran and failed fails the part, except a case
# of the windows suite: those talk to other Wine programs through Wine's own
# clipboard manager and window system, whose timing under load is out of the
# case's hands, so one or two of them get one second run, their output shown.
rerun_failures() {
  local failed_list=$build/Testing/Temporary/LastTestsFailed.log
  local test_log=$build/Testing/Temporary/LastTest.log
  [ -s "$failed_list" ] || return 1
  local names=() name
  while IFS=: read -r _ name; do names+=("$name"); done < "$failed_list"
  cp "$test_log" "$work/first-run.log"
  local reasons=()
  for name in "${names[@]}"; do
    # The case's output: from its "Output:" line to "<end of output>".
    if ! NAME="$name" awk '
      index($0, "\"" ENVIRON["NAME"] "\" start time:") == 1 { inside = 1 }
      inside && /^<end of output>$/ { exit }
      inside && /^\[ RUN      \] / { ran = 1; exit }
      END { exit ran ? 0 : 1 }
    ' "$work/first-run.log"; then
      reasons+=("its program ended before any case ran")
    elif [[ $name == windows.* ]] && [ "${#names[@]}" -le 2 ]; then
      log "$name ran and failed; its output:"
      print_case_output "$name" "$work/first-run.log"
      reasons+=("a case of the windows suite that failed once")
    else
      log "$name ran and failed: no second run; its output:"
      print_case_output "$name" "$work/first-run.log"
      return 1
    fi
  done
  local pattern i
  for i in "${!names[@]}"; do
    name=${names[$i]}
    log "running $name once more: ${reasons[$i]}"
    pattern=$(printf '%s' "$name" | sed 's/[][\.*^$()+?{}|]/\\&/g')
    ctest --test-dir "$build" --output-on-failure --timeout "$case_timeout" -R "^$pattern\$" >> "$build/ctest-rerun.log" 2>&1 \
      || { log "$name failed again; its output:"; print_case_output "$name" "$build/Testing/Temporary/LastTest.log"; return 1; }
    log "$name passed on its second run"
  done
}
if [ "$suites_status" -ne 0 ] && ! rerun_failures; then
  fail "test suites under Wine failed (see $build/ctest.log)"
fi

# What talver's print and preview put on A4 under Wine, as pdftotext and pdfinfo
# read it: the same things the cases check on Linux.
read_printed_pdfs() {
  local printed=$read_on_linux/printed.pdf preview=$read_on_linux/preview.pdf text info last before=$failures
  if [ ! -s "$printed" ] || [ ! -s "$preview" ]; then
    fail "the print and preview cases left no PDF in $read_on_linux"
    return
  fi
  text=$(pdftotext -enc UTF-8 "$printed" - 2> /dev/null) || true
  info=$(pdfinfo "$printed" 2> /dev/null) || true
  grep -qF 'Параметр: Фамилия' <<< "$text" || fail "the printed PDF lacks the line 'Параметр: Фамилия'"
  last=$(sed '/^[[:space:]]*$/d' <<< "$text" | tail -n 1 | tr -d '[:space:]')
  [ "$last" = 1 ] || fail "the printed PDF ends in '$last', not in its page number 1"
  grep -qF '(A4)' <<< "$info" || fail "the printed PDF's pages are not A4"
  grep -qE '^Title: +Договор\.tlv$' <<< "$info" || fail "the printed PDF's title is not Договор.tlv"
  text=$(pdftotext -enc UTF-8 "$preview" - 2> /dev/null) || true
  grep -qF 'Договор' <<< "$text" || fail "the preview's PDF lacks 'Договор'"
  grep -qF '(с новой строки, с табуляцией)' <<< "$text" || fail "the preview's PDF lacks the options' note"
  if [ "$failures" -eq "$before" ]; then
    log "the print and the preview under Wine: A4 pages that pdftotext and pdfinfo read as on Linux"
  fi
}
if [ "$gui" = ON ]; then read_printed_pdfs; fi
finish
