# shellcheck shell=bash
# shellcheck disable=SC2034  # read by the scripts that source it
# Where scripts/build-windows.sh keeps what it cross-builds once and reuses, read
# by every script that runs the Windows build: one place names the Qt prefix.
# Sourced; sets cache, qt_version, qt_prefix and json_prefix.
cache=${XDG_CACHE_HOME:-$HOME/.cache}/talver
qt_version=6.4.2
qt_prefix=$cache/qt6-mingw-$qt_version
json_prefix=$cache/nlohmann-json-mingw
