#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The displays seen from outside: after a click on Stop or Pause while a loud
# tone plays, the pixels of both meters and the scope 60, 150, 300 and 600 ms
# later are their picture at rest, at the scale factor given. Run under
# xvfb-run by CTest (a screen large enough for the window at that scale).
player="$1"
scale="${2:-1}"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"
export DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy QT_SCALE_FACTOR="$scale"

make_tone 30 0.9 "$work/tone.mp3"

"$player" "$work/tone.mp3" 2>"$work/err" &
pids+=($!)
await_window || { fail "no window: $(cat "$work/err")"; finish; }
eval "$(xdotool getwindowgeometry --shell "$win")"  # X, Y of the window, in the screen's pixels

# The three displays, in the window's pixels: left meter, right meter, scope.
displays=("7x72+24+96" "7x72+189+96" "154x37+33+132")
shot() {  # the displays' pixels now, side by side, into $1
  import -window root "$work/screen.png" || return 1
  local parts=()
  for d in "${displays[@]}"; do
    IFS='x+' read -r w h x y <<<"$d"
    parts+=("(" "$work/screen.png" -crop "$((w * scale))x$((h * scale))+$((X + x * scale))+$((Y + y * scale))" +repage ")")
  done
  convert "${parts[@]}" +append "$1"
}
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
lit() {  # segments of the left meter lit, in its pixels
  shot "$work/lit.png" &&
    [[ $(convert "$work/lit.png" -crop "$((7 * scale))x$((72 * scale))+0+0" txt:- | grep -c '#00FF00') -gt 0 ]]
}
click() {  # a button of the tool panel, at its place in the opened layout
  xdotool mousemove --sync $((X + 214 * scale)) $((Y + $1 * scale)) click 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# After the click, at each moment: the shot must be the rest picture taken
# once the displays have long settled.
check_rest_after() {  # button's y, its name
  await lit || { fail "the meters never lit before $2"; return; }
  click "$1"
  local at
  at=$(now_ms)
  for t in 60 150 300 600; do
    while (($(now_ms) - at < t)); do sleep 0.005; done
    shot "$work/after$t.png"
  done
  sleep 1.5
  shot "$work/rest.png"
  for t in 60 150 300 600; do
    same "$work/after$t.png" "$work/rest.png" ||
      fail "$t ms after $2 at scale $scale the displays are not at rest"
  done
  # Not blank: the rest picture shows the unlit segments and the flat trace.
  [[ $(convert "$work/rest.png" txt:- | grep -c '#003000') -gt 0 ]] || fail "no unlit segments at rest"
}

check_rest_after 111 Stop
click 87  # Play
check_rest_after 135 Pause
# The pictures compared, kept where KEEP_SHOTS names a folder.
[[ -n "${KEEP_SHOTS:-}" ]] && cp "$work"/*.png "$KEEP_SHOTS/"
finish
