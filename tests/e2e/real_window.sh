#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a real X server: it opens at its place, follows a drag of its
# title bar (held flush by the magnet at the left edge), and a click on the close
# button ends it with status 0. Run under xvfb-run by CTest.
set -euo pipefail
player="$1"

SDL_AUDIODRIVER=dummy "$player" 2>"${TMPDIR:-/tmp}/real_window.$$.err" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -1)
geometry() { xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' '; }
# Waits (bounded) until the window stands where expected.
await_geometry() {
  for _ in $(seq 200); do
    [[ "$(geometry)" == "$1" ]] && return 0
    xdotool sleep 0.02
  done
  echo "window at $(geometry), expected $1" >&2
  return 1
}
await_geometry "X=268 Y=168 WIDTH=260 HEIGHT=290 "

# Grab the title bar at 100, 10 and carry it to 300, 200.
xdotool mousemove 368 178 mousedown 1 mousemove 380 190 mousemove 400 210
await_geometry "X=300 Y=200 WIDTH=260 HEIGHT=290 "
# 5 pixels from the left edge: the magnet holds the window flush at 0.
xdotool mousemove 105 210
await_geometry "X=0 Y=200 WIDTH=260 HEIGHT=290 "
xdotool mouseup 1

# The close button sits at 242, 4 in the window.
xdotool mousemove 247 209 click 1
status=0
for _ in $(seq 500); do
  kill -0 $pid 2>/dev/null || break
  xdotool sleep 0.02
done
if kill -0 $pid 2>/dev/null; then
  echo "the program did not end after the close button" >&2
  exit 1
fi
wait $pid || status=$?
trap - EXIT
echo "exit status $status"
[[ $status -eq 0 ]]
