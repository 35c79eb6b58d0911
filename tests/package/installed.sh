#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built package as a user gets it: its files, its Depends, apt resolving
# and installing it on this machine, the installed player started headless and
# under Xvfb with a file (answering on MPRIS), the desktop's caches refreshed
# by the triggers, and apt removing it again. Needs root (or sudo), and refuses
# to touch an mp3player package that is installed already. Run by .ci/run after
# scripts/package.sh: tests/package/installed.sh build-deb/mp3player_*.deb
deb=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR source=../e2e/support.sh
source "$(dirname "$0")/../e2e/support.sh"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
apt() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get -qq -o DPkg::Lock::Timeout=600 "$@"; }
installed() { dpkg-query -W -f='${Status}' mp3player 2>/dev/null | grep -q "install ok installed"; }
listed() { grep -q "mp3player.desktop" /usr/share/applications/mimeinfo.cache 2>/dev/null; }
if installed; then echo "mp3player is installed already; left alone" >&2; exit 1; fi

# --- The package's files and fields.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/mp3player /usr/share/applications/mp3player.desktop \
  /usr/share/applications/mp3player-folder.desktop \
  /usr/share/metainfo/io.github.mp3player.metainfo.xml /usr/share/man/man1/mp3player.1.gz \
  /usr/share/icons/hicolor/16x16/apps/mp3player.png /usr/share/icons/hicolor/256x256/apps/mp3player.png \
  /usr/share/icons/hicolor/scalable/apps/mp3player.svg /usr/share/doc/mp3player/copyright; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libmpg123-0 libpulse0 libsdl2-2.0-0 libtag1v5 libqt6widgets6 libqt6dbus6 qt6-qpa-plugins; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends lacks $lib: $depends"
done
apt install -s "$deb" >"$work/simulated" 2>&1 || fail "apt cannot resolve the package: $(cat "$work/simulated")"

# --- Installed: the program, its manual page, its description, the caches.
apt install -y "$deb" >"$work/install" 2>&1 || { cat "$work/install" >&2; fail "apt install failed"; finish; }
trap 'installed && apt remove -y mp3player >/dev/null 2>&1; cleanup' EXIT
version=$(dpkg-deb -f "$deb" Version)
[[ "$(env -u DISPLAY /usr/bin/mp3player --version)" == "mp3player $version" ]] ||
  fail "--version does not print $version"
env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: mp3player --help >"$work/help" 2>&1 ||
  fail "--help without a display failed: $(cat "$work/help")"
grep -qF "Usage: mp3player" "$work/help" || fail "--help printed no usage: $(cat "$work/help")"
if ! MANWIDTH=80 man --warnings mp3player >"$work/man" 2>"$work/man.err" || [[ -s "$work/man.err" ]]; then
  fail "man mp3player: $(cat "$work/man.err")"
fi
grep -q "^EXIT STATUS" "$work/man" || fail "man mp3player shows no EXIT STATUS"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net /usr/share/metainfo/io.github.mp3player.metainfo.xml >"$work/as" 2>&1 ||
    fail "the metainfo does not validate: $(cat "$work/as")"
fi
if command -v update-desktop-database >/dev/null; then
  listed || fail "the desktop database was not refreshed on install"
fi

# --- Under Xvfb, with a file: it plays it and answers on MPRIS; Quit ends it.
if command -v xvfb-run >/dev/null && command -v playerctl >/dev/null && command -v lame >/dev/null; then
  sox -n -r 44100 -c 2 "$work/tone.wav" synth 5 sine 440 vol 0.5
  lame --quiet -b 128 --tt Installed --ta Tester "$work/tone.wav" "$work/a.mp3"
  start_private_bus
  xvfb-run -a -s "-screen 0 800x600x24" env QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy \
    /usr/bin/mp3player "$work/a.mp3" 2>"$work/player.err" &
  pids+=($!)
  title_is() { [[ "$(playerctl -p mp3player metadata xesam:title 2>/dev/null)" == "$1" ]]; }
  status_is() { [[ "$(playerctl -p mp3player status 2>/dev/null)" == "$1" ]]; }
  await title_is Installed || fail "the installed player does not tell the file's title on MPRIS"
  await status_is Playing || fail "the installed player does not play the file"
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered"
  exited_with "${pids[-1]}" 0
  [[ ! -s "$work/player.err" ]] || fail "the installed player said: $(cat "$work/player.err")"
else
  echo "xvfb-run, playerctl or lame missing: the window's start skipped" >&2
fi

# --- Removed: nothing of it is left, the caches forget it.
apt remove -y mp3player >"$work/remove" 2>&1 || fail "apt remove failed: $(cat "$work/remove")"
installed && fail "mp3player is still installed"
[[ ! -e /usr/bin/mp3player ]] || fail "/usr/bin/mp3player is left after removal"
if command -v update-desktop-database >/dev/null; then
  listed && fail "the desktop database still lists the player after removal"
fi
finish
