#!/usr/bin/env bash
# Cross-builds the project for 64-bit Windows into build-windows/, with Debian's
# MinGW-w64 and nothing from outside Debian's archive:
#   - Qt 6.4.2 qtbase, cross-built once from Debian's own qt6-base source package
#     (with Debian's patches) into ${XDG_CACHE_HOME:-~/.cache}/talver/qt6-mingw-6.4.2;
#   - GoogleTest, cross-built from /usr/src/googletest into the same cache;
#   - Hunspell's library, cross-built (static) from Debian's hunspell source
#     package into the same cache; the dictionaries come from Debian's
#     hunspell-ru and hunspell-en-us packages;
#   - nlohmann/json, copied into a prefix of its own in the cache.
# Later runs reuse each prefix once its stamp says it was installed completely
# with the same recipe; remove the prefix (or change the recipe) to rebuild it.
# Then it cross-builds the editor, talver-tool and the tests into build-windows/
# and packs build-windows/talver-<version>-win64.zip, which runs on a Windows
# machine with nothing installed, and build-windows/talver-<version>-win64.msi,
# which installs the same files for the current user (packaging/windows/).
# Usage: scripts/build-windows.sh [extra CMake arguments for the project...]
# Environment: TALVER_JOBS (parallel jobs, default: the number of cores), TALVER_GUI (default ON;
# OFF builds only the model, talver-tool and their tests, and packs nothing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=${TALVER_JOBS:-$(nproc)}
gui=${TALVER_GUI:-ON}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
build=$root/build-windows
# cache, qt_version, qt_prefix, json_prefix
source scripts/windows/prefixes.sh

scripts/install-deps.sh \
  g++-mingw-w64-x86-64-posix \
  wine64 \
  fonts-wine \
  dpkg-dev \
  googletest \
  netpbm \
  qt6-translations-l10n \
  wixl \
  msitools \
  hunspell-ru hunspell-en-us
gtest_version=$(dpkg-query -W -f='${Version}' googletest | sed 's/-[^-]*$//')
# Part of every recipe: libraries built by another compiler release are rebuilt.
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
gtest_prefix=$cache/googletest-mingw-$gtest_version
hunspell_version=1.7.1
hunspell_prefix=$cache/hunspell-mingw-$hunspell_version

log() { printf '== %s\n' "$*"; }

# Programs that the build itself runs go through Wine (the toolchain's emulator):
# they get the build's own Wine prefix, never ~/.wine, and find Qt's DLLs.
export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
# No offers to download Mono or Gecko, and no crash dialog that would wait for
# a person: a program that crashes just ends.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEPATH="$qt_prefix/bin"

# A prefix counts as installed only if its stamp holds exactly this recipe; the
# stamp is written as the very last step, so an interrupted install never counts.
stamp_matches() { # prefix recipe
  [ -f "$1/.talver-installed" ] && [ "$(cat "$1/.talver-installed")" = "$2" ]
}

# ---------------------------------------------------------------- Qt qtbase
# Only what the editor and its tests use: Core, Gui, Widgets, Print Support and
# Test, the Windows and offscreen platforms, the Windows Vista style, and the
# PDF and ODF writers of the readable copy. Everything else
# is switched off, so that the build stays short on a CI machine of two cores.
qt_features=(
  -release -shared
  -nomake examples -nomake tests
  -no-pkg-config        # the host's .pc files describe Linux libraries
  -no-opengl -no-dbus -no-icu -no-openssl -no-glib
  -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml
  -no-feature-tabletevent   # Debian's tarball lacks src/3rdparty/wintab
  -qt-zlib -qt-pcre -qt-libpng -qt-harfbuzz -qt-freetype
  # Image formats beyond the built-in XPM, PNG and BMP: none.
  -no-gif -no-ico -no-libjpeg -no-feature-movie
  # The Direct2D platform plugin (a second build of the Windows platform).
  -no-feature-direct2d1_1
  # Widgets and documents the editor never shows or writes.
  # (The calendar and the graphics view stay: the print dialog's date fields and the
  # print preview are built on them.)
  -no-feature-mdiarea -no-feature-dial -no-feature-lcdnumber
  -no-feature-colordialog -no-feature-fontdialog -no-feature-wizard
  -no-feature-undoview -no-feature-undogroup -no-feature-undostack -no-feature-undocommand
  -no-feature-textmarkdownreader -no-feature-textmarkdownwriter
  -no-feature-sharedmemory -no-feature-systemsemaphore
)
# Direct2D itself stays on: without it qwindows.dll does not link.
qt_recipe="qtbase $qt_version, MinGW-w64 g++ $mingw_version posix: ${qt_features[*]}"

# Extracts Debian's source package `package` (version `version`, with Debian's
# patches) into $workdir/$name, downloading it into $workdir the first time.
fetch_debian_source() { # package version workdir name
  local package=$1 version=$2 work=$3 name=$4
  # A private source list: the machine's apt configuration is left as it is.
  mkdir -p "$work/lists/partial"
  echo "deb-src http://deb.debian.org/debian bookworm main" > "$work/sources.list"
  local apt_opts=(
    -o "Dir::Etc::SourceList=$work/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/lists"
  )
  if ! ls "$work/${package}_$version"*.dsc >/dev/null 2>&1; then
    log "fetching Debian's $package source package"
    apt-get "${apt_opts[@]}" update -qq
    (cd "$work" && apt-get "${apt_opts[@]}" source --download-only "$package")
  fi
  rm -rf "${work:?}/$name"
  # dpkg-source applies Debian's patches as it extracts. It cannot check the
  # .dsc's signature without Debian's keyring, but apt already checked the files
  # against the signed index they were listed in.
  (cd "$work" && dpkg-source -x "$(ls "${package}_$version"*.dsc | head -n 1)" "$name" > "$work/extract.log" 2>&1) \
    || { cat "$work/extract.log"; exit 1; }
}

fetch_qt_source() { # workdir -> extracts $workdir/qtbase
  fetch_debian_source qt6-base 6.4.2 "$1" qtbase
}

build_qt() {
  if stamp_matches "$qt_prefix" "$qt_recipe"; then
    log "Qt $qt_version for MinGW: reusing $qt_prefix"
    return
  fi
  local work=$cache/qt6-mingw-work
  local src=$work/qtbase
  local bld=$work/build
  mkdir -p "$work"
  # The build tree is kept across an interrupted run only if it was configured
  # with this very recipe; otherwise start clean.
  if [ ! -f "$bld/.talver-configured" ] || [ "$(cat "$bld/.talver-configured")" != "$qt_recipe" ] \
     || [ ! -d "$src" ]; then
    fetch_qt_source "$work"
    rm -rf "$bld"
    mkdir -p "$bld"
    log "configuring Qt $qt_version for MinGW"
    local start=$SECONDS
    (cd "$bld" && "$src/configure" -prefix "$qt_prefix" \
      -xplatform win32-g++ -qt-host-path /usr "${qt_features[@]}" \
      -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) > "$work/configure.log" 2>&1 \
      || { tail -n 40 "$work/configure.log"; exit 1; }
    echo "$qt_recipe" > "$bld/.talver-configured"
    log "Qt configured in $((SECONDS - start)) s"
  fi
  log "building Qt $qt_version for MinGW with -j $jobs (log: $work/build.log)"
  # Wall-clock and CPU seconds: the CPU time over a number of cores estimates
  # the build on a smaller machine.
  local TIMEFORMAT="== Qt built in %0R s wall-clock, %0U s user + %0S s system CPU"
  time (cmake --build "$bld" --parallel "$jobs" > "$work/build.log" 2>&1 \
    || { tail -n 40 "$work/build.log"; exit 1; })
  rm -rf "$qt_prefix"
  cmake --install "$bld" > "$work/install.log" 2>&1 || { tail -n 40 "$work/install.log"; exit 1; }
  echo "$qt_recipe" > "$qt_prefix/.talver-installed"
  log "Qt installed into $qt_prefix ($(du -sh "$qt_prefix" | cut -f1))"
  rm -rf "$src" "$bld"
}

# ---------------------------------------------------------------- GoogleTest
build_gtest() {
  local recipe="googletest $gtest_version, MinGW-w64 g++ $mingw_version posix, static"
  if stamp_matches "$gtest_prefix" "$recipe"; then
    log "GoogleTest for MinGW: reusing $gtest_prefix"
    return
  fi
  local bld=$cache/googletest-mingw-build
  rm -rf "$bld" "$gtest_prefix"
  log "building GoogleTest $gtest_version for MinGW"
  cmake -S /usr/src/googletest -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$gtest_prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON > /dev/null
  cmake --build "$bld" --parallel "$jobs" > /dev/null
  cmake --install "$bld" > /dev/null
  echo "$recipe" > "$gtest_prefix/.talver-installed"
  rm -rf "$bld"
}

# ---------------------------------------------------------------- Hunspell
# The library alone (cmake/hunspell-mingw), static, so that talver.exe carries
# it (the model-only build checks the dictionaries with it too). Hunspell opens a "\\?\" path as UTF-8 through the wide file functions only
# for Microsoft's compiler; MinGW's C++ library has the same wide open, so the
# recipe lets MinGW take that branch too (dictionaries in a Cyrillic folder).
build_hunspell() {
  local recipe_dir=$root/cmake/hunspell-mingw
  local recipe="hunspell $hunspell_version, MinGW-w64 g++ $mingw_version posix, static, wide paths for MinGW, $(cat "$recipe_dir"/* | sha256sum | cut -c1-16)"
  if stamp_matches "$hunspell_prefix" "$recipe"; then
    log "Hunspell for MinGW: reusing $hunspell_prefix"
    return
  fi
  local work=$cache/hunspell-mingw-work
  mkdir -p "$work"
  fetch_debian_source hunspell "$hunspell_version" "$work" src
  sed -i 's/^#if defined(_WIN32) && defined(_MSC_VER)$/#if defined(_WIN32)/' "$work/src/src/hunspell/csutil.cxx"
  grep -q '^#if defined(_WIN32)$' "$work/src/src/hunspell/csutil.cxx" \
    || { echo "Hunspell's wide path branch not found in csutil.cxx"; exit 1; }
  log "building Hunspell $hunspell_version for MinGW"
  local start=$SECONDS
  rm -rf "$work/build" "$hunspell_prefix"
  cmake -S "$recipe_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$hunspell_prefix" \
    -DHUNSPELL_SOURCE="$work/src" > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  cmake --build "$work/build" --parallel "$jobs" > "$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" > /dev/null
  echo "$recipe" > "$hunspell_prefix/.talver-installed"
  log "Hunspell built in $((SECONDS - start)) s"
  rm -rf "$work/build" "$work/src"
}

# ---------------------------------------------------------------- nlohmann/json
# Header-only, but Debian's CMake target names /usr/include, which would put the
# host's C library headers in front of MinGW's: the headers and the package
# files get a prefix of their own.
prepare_json() {
  local version
  version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
  local recipe="nlohmann-json3-dev $version"
  if stamp_matches "$json_prefix" "$recipe"; then
    return
  fi
  rm -rf "$json_prefix"
  mkdir -p "$json_prefix/include" "$json_prefix/share/cmake"
  cp -r /usr/include/nlohmann "$json_prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$json_prefix/share/cmake/"
  echo "$recipe" > "$json_prefix/.talver-installed"
}

# ---------------------------------------------------------------- the project
build_project() {
  local prefixes="$qt_prefix;$gtest_prefix;$json_prefix;$hunspell_prefix"
  # pkg-config finds Hunspell in its Windows prefix only, never the host's.
  # CMake keeps what pkg-config said in its cache and does not ask again when
  # only the environment changed: a build folder configured before (with the
  # host's answer) is made to ask again (-U).
  export PKG_CONFIG_LIBDIR=$hunspell_prefix/lib/pkgconfig
  # Qt's CMake files take moc, rcc and uic from the host's Qt.
  local qt_host=()
  [ "$gui" = ON ] && qt_host=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  log "building the project for Windows into $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$prefixes" -DCMAKE_FIND_ROOT_PATH="$prefixes" "${qt_host[@]}" \
    -U '__pkg_config_checked_*' \
    -DTALVER_GUI="$gui" -DTALVER_BENCH=OFF -DTALVER_WERROR=ON "$@" > /dev/null
  cmake --build "$build" --parallel "$jobs"
}

# ---------------------------------------------------------------- the package
pack_zip() {
  [ "$gui" = ON ] || return 0
  log "packing the Windows package"
  (cd "$build" && cpack -G ZIP > "$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; exit 1; }
  local zip
  zip=$(ls "$build"/talver-*-win64.zip)
  log "package: $zip ($(du -h "$zip" | cut -f1))"
}

# The Windows Installer package beside the zip, of the same files
# (packaging/windows/make-msi.sh).
pack_msi() {
  [ "$gui" = ON ] || return 0
  local zip version msi
  zip=$(ls "$build"/talver-*-win64.zip)
  version=${zip##*/talver-}
  version=${version%-win64.zip}
  msi=$build/talver-$version-win64.msi
  log "building the Windows Installer package"
  packaging/windows/make-msi.sh "$zip" "$version" "$build/app/talver.ico" "$msi"
  log "package: $msi ($(du -h "$msi" | cut -f1))"
}

# Without the GUI nothing needs Qt.
[ "$gui" = ON ] && build_qt
build_gtest
build_hunspell
prepare_json
build_project "$@"
pack_zip
pack_msi
