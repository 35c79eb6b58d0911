#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need, when missing.
set -euo pipefail

# build: compiler, CMake, Ninja, Qt 6 Widgets, libmpg123, SDL2, libpulse, TagLib, zlib, libsoxr,
#        giflib (skin generator), libxcb (the display is reached before Qt's platform plugin tries),
#        libasound (its own messages kept off standard error)
# test:  Xvfb and xdotool for the real-window tests, lame and sox for fixtures,
#        a PulseAudio server and its tools for the PulseAudio output,
#        clang (with libFuzzer) for the fuzz targets,
#        a private session bus, playerctl and dbus-send for the bus side,
#        desktop-file-validate for the menu entries, appstreamcli for the
#        software centre's description, man and groff for the manual page,
#        gio for the folder entry's place among a desktop's defaults,
#        an accessibility bus and pyatspi for the screen reader's side,
#        a window manager and task bar (openbox, tint2), xprop, xmessage and
#        ImageMagick for the task-bar test and the displays' pictures,
#        the X server's own fonts (xfonts-base: Xvfb and xmessage need "fixed")
# package: dpkg-buildpackage and debhelper (dh with its CMake build system),
#        fakeroot, lintian, and git for the clean copy of the tree
PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libmpg123-dev libsdl2-dev libpulse-dev libtag1-dev zlib1g-dev libsoxr-dev libgif-dev libxcb1-dev libasound2-dev
)
if [[ "${1:-}" == "--test" || "${1:-}" == "--bench" ]]; then
  PACKAGES+=(xvfb xauth xdotool lame sox pulseaudio pulseaudio-utils
             dbus-daemon dbus-bin playerctl desktop-file-utils at-spi2-core python3-pyatspi
             openbox tint2 x11-utils imagemagick xfonts-base)
fi
if [[ "${1:-}" == "--test" ]]; then
  # mpg123: the outside reference decoder the recorded album is compared with
  PACKAGES+=(clang appstream man-db groff-base libglib2.0-bin mpg123)
fi
if [[ "${1:-}" == "--package" ]]; then
  PACKAGES+=(dpkg-dev debhelper fakeroot lintian git)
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
