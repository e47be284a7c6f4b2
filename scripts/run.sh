#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if [ -x build/bin/talver ]; then
  exec build/bin/talver "$@"
else
  exec build/bin/talver-tool --help
fi
