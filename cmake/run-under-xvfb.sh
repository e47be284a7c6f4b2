#!/usr/bin/env bash
# Runs a test program on an X server of its own:
#   run-under-xvfb.sh XVFB_RUN [xvfb-run options...] -- PROGRAM [arguments...]
# Listing the program's tests needs no server: that runs the program directly,
# on Qt's offscreen platform, so that the build, which lists them, starts none.
set -euo pipefail
xvfb_run=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
shift
for argument in "$@"; do
  if [ "$argument" = --gtest_list_tests ]; then
    QT_QPA_PLATFORM=offscreen exec "$@"
  fi
done
exec "$xvfb_run" "${options[@]}" "$@"
