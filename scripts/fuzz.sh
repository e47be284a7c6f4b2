#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
# Usage: scripts/fuzz.sh <load|clip> [seconds, default 60] [workers, default 2] [libFuzzer flags...]
# New inputs go to build-fuzz/corpus/<target>, findings to build-fuzz/findings/<target>;
# add a finding to fuzz/corpus/<target>/ once it is fixed, so the replay test keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

target=${1:?usage: scripts/fuzz.sh <load|clip> [seconds] [workers]}
seconds=${2:-60}
workers=${3:-2}

scripts/install-deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVER_FUZZ=ON -DTALVER_GUI=OFF -DTALVER_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_${target}"

work="$root/build-fuzz/corpus/$target"
findings="$root/build-fuzz/findings/$target"
logs="$root/build-fuzz/logs/$target"
mkdir -p "$work" "$findings" "$logs"
cd "$logs"   # libFuzzer writes one log per worker into the current directory
"$root/build-fuzz/bin/fuzz_${target}" "$work" "$root/fuzz/corpus/$target" \
  -max_total_time="$seconds" -fork="$workers" -ignore_crashes=1 \
  -artifact_prefix="$findings/" -print_final_stats=1 "${@:4}"
echo "findings: $(find "$findings" -type f | wc -l) file(s) in $findings"
