#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those missing.
# Extra package names may be passed as arguments (scripts/fuzz.sh adds clang).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config          # compiler and build system
  qt6-base-dev qt6-base-dev-tools libgl-dev # Qt 6 Widgets (and the GL headers Qt's CMake files ask for)
  qt6-translations-l10n                     # Qt's own texts (standard buttons, file dialogs) in Russian
  libx11-dev                                # lock-key state from the X server
  libxkbcommon-dev                          # the US key of a key press on any layout (Ctrl+N with a Russian layout)
  libhunspell-dev hunspell-ru hunspell-en-us # spell checking of names and texts, Russian and English dictionaries
  libjemalloc-dev                           # the allocator large templates load fastest with
  nlohmann-json3-dev                        # JSON for talver-tool
  libgtest-dev libgmock-dev                 # unit tests
  libbenchmark-dev                          # benchmarks
  xvfb xauth xdotool x11-utils              # headless X server, real key input and window queries (xwininfo) for end-to-end tests
  x11-xkb-utils                             # setxkbmap: the keyboard layout tests switch to ru, ru,us and us
  x11-apps netpbm                           # xwd and its PNG conversion for scripts/screenshot.sh
  fonts-dejavu-core fonts-liberation2       # the forms' fonts (Liberation Sans stands in for Arial)
  libsm-dev libice-dev                      # a session manager of the tests' own (X11's session protocol), which ends an editor's session
  acl                                       # setfacl and getfacl for the tests that a save keeps a file's ACL
  python3 poppler-utils xclip       # readers of the exports in the tests (html.parser, zipfile and ElementTree; pdftotext, pdfinfo) and of the clipboard (xclip)
  clang-format git                          # scripts/check-format.sh: every tracked source in the code's style
  dpkg-dev file                             # the .deb's library dependencies (dpkg-shlibdeps, which CPack runs on the programs it finds with file)
  lintian                                   # the .deb checked as Debian checks packages (tests/packaging)
  appstream desktop-file-utils              # appstreamcli validate and desktop-file-validate for the metainfo and the desktop entry
  man-db bash-completion                    # the package's manual pages rendered with warnings shown, its bash completion tried
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
