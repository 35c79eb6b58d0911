#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program just as the X server resets: a server left with no
# client resets, and a start that meets it is refused. Each start must show its
# window (or, if the display were never to come back, end with a clear line),
# never abort. Run under xvfb-run by CTest, which starts no other client.
set -uo pipefail
player="$1"
rounds="${2:-12}"
work=$(mktemp -d)
trap 'kill "${p:-}" 2>/dev/null; rm -rf "$work"' EXIT
export DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
shown() { xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1; }

for r in $(seq "$rounds"); do
  # The last client leaves: the server begins its reset as the player connects.
  xdotool getdisplaygeometry >/dev/null 2>&1
  "$player" 2>"$work/err" &
  p=$!
  up=0
  for _ in $(seq 500); do
    kill -0 "$p" 2>/dev/null || break
    if shown; then up=1; break; fi
    sleep 0.02
  done
  kill "$p" 2>/dev/null
  wait "$p"
  status=$?
  [[ $up -eq 1 ]] || fail "round $r: no window, status $status: $(cat "$work/err")"
  # The test's SIGTERM ends it as a Quit does.
  [[ $status -eq 0 ]] || fail "round $r: ended with $status at the test's SIGTERM, expected 0"
done
unset p

# No display at all: a clear line and status 1, not an abort.
env -u DISPLAY QT_QPA_PLATFORM=xcb "$player" 2>"$work/err"
status=$?
[[ $status -eq 1 ]] || fail "without a display it ended with $status, expected 1"
grep -qxF "mp3player: X display: none to open (DISPLAY is not set)" "$work/err" ||
  fail "no clear line without a display: $(cat "$work/err")"
[[ $failures -eq 0 ]] && echo "all passed"
exit $((failures > 0))
