#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player driven through AT-SPI, as a screen reader drives it: a private
# session bus with its own accessibility bus, the player on it, and
# screen_reader.py pressing and setting. The Close button must end the player
# with status 0. Run under xvfb-run by CTest; every daemon is ended on the way out.
set -uo pipefail
player="$1"
here=$(dirname "$0")
work=$(mktemp -d)
trap 'kill ${pid:-} ${launcher:-} ${bus_pid:-} 2>/dev/null; rm -rf "$work"' EXIT

sox -n -r 44100 -c 2 "$work/tone.wav" synth 20 sine 440 vol 0.5 &&
  lame --quiet -b 128 --tt Tone --ta Tester "$work/tone.wav" "$work/a.mp3" ||
  { echo "sox and lame make the fixture; skipped"; exit 0; }

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/address" 4>"$work/bus_pid"
bus_pid=$(cat "$work/bus_pid")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/address")
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
for _ in $(seq 250); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -q '"org.a11y.Bus"' && break
  sleep 0.02
done

SDL_AUDIODRIVER=dummy QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$player" "$work/a.mp3" 2>"$work/err" &
pid=$!
timeout 60 /usr/bin/python3 "$here/screen_reader.py"
status=$?
for _ in $(seq 500); do kill -0 $pid 2>/dev/null || break; sleep 0.02; done
if kill -0 $pid 2>/dev/null; then
  echo "FAIL: the Close button did not end the player" >&2
  exit 1
fi
wait $pid
exit_status=$?
[[ $exit_status -eq 0 ]] || { echo "FAIL: the player ended with $exit_status" >&2; exit 1; }
exit $status
