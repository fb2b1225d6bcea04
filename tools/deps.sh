#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the tool need, when
# any of them is missing. Uses sudo unless run as root. With --bench, also what the
# benchmarks compare against.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libsdl2-dev libmpg123-dev libxcb1-dev libxcb-keysyms1-dev libspeechd-dev
  libgtest-dev libgmock-dev
  fonts-wqy-microhei
  xvfb xdotool x11-utils imagemagick
  espeak-ng sox lame python3
  dbus-daemon python3-dbus python3-gi
  clang-tidy shellcheck
  # The Windows build and its tests under Wine.
  g++-mingw-w64-x86-64-posix wine64 wine openbox
  # Qt's own texts in the user's language; the desktop files' validators; the
  # accessibility bus the AT-SPI test reads the tool through.
  qt6-translations-l10n
  desktop-file-utils appstream
  dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0
  # Fuzzing: clang with libFuzzer.
  clang libclang-rt-14-dev
)
[ "${1:-}" = "--bench" ] && packages+=(ffmpeg)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
