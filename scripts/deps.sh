#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, when missing.
set -euo pipefail

# build: compiler, CMake, Ninja, Qt 6 Widgets, libmpg123, SDL2, libpulse, TagLib, libsoxr, giflib (skin generator),
#        libxcb (the display is reached before Qt's platform plugin tries)
# run:   misc-fixed bitmap fonts for the small texts
# test:  Xvfb and xdotool for the real-window tests, lame and sox for fixtures,
#        a PulseAudio server and its tools for the PulseAudio output,
#        clang (with libFuzzer) for the fuzz targets,
#        a private session bus, playerctl and dbus-send for the bus side,
#        desktop-file-validate for the menu entries, appstreamcli for the
#        software centre's description, man and groff for the manual page,
#        gio for the folder entry's place among a desktop's defaults,
#        an accessibility bus and pyatspi for the screen reader's side
PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libmpg123-dev libsdl2-dev libpulse-dev libtag1-dev libsoxr-dev libgif-dev libxcb1-dev
  xfonts-base
)
if [[ "${1:-}" == "--test" || "${1:-}" == "--bench" ]]; then
  PACKAGES+=(xvfb xauth xdotool lame sox pulseaudio pulseaudio-utils
             dbus-daemon dbus-bin playerctl desktop-file-utils at-spi2-core python3-pyatspi)
fi
if [[ "${1:-}" == "--test" ]]; then
  PACKAGES+=(clang appstream man-db groff-base libglib2.0-bin)
fi
# bench: mpg123 as the reference decoder and player, time for its CPU, and a
#        PulseAudio server with a null sink, the same output for mpg123 and the player;
#        the peers Audacious and Qmmp, played side by side with the player
if [[ "${1:-}" == "--bench" ]]; then
  PACKAGES+=(mpg123 time pulseaudio pulseaudio-utils audacious audacious-plugins qmmp)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
