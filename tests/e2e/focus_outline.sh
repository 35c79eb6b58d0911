#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keyboard focus seen from outside, at the scale factor given: Tab and
# Shift+Tab outline the focused list or button in green, one pixel of the
# window just around it; after a click the window is again pixel for pixel
# what it was at start. Run under xvfb-run by CTest.
player="$1"
scale="${2:-1}"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"
export DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy QT_SCALE_FACTOR="$scale"

mkdir "$work/music"
make_tone 1 0.5 "$work/music/a.mp3"

"$player" "$work/music" 2>"$work/err" &
pids+=($!)
await_window || { fail "no window: $(cat "$work/err")"; finish; }
eval "$(xdotool getwindowgeometry --shell "$win")"
shot() { import -window root -crop "$((260 * scale))x$((290 * scale))+$X+$Y" +repage "$1"; }
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
settled() { shot "$work/a.png" && sleep 0.2 && shot "$work/b.png" && same "$work/a.png" "$work/b.png"; }
# The colour of the window's pixel x, y (the window's own pixels, before scaling).
colour() {
  shot "$work/now.png" &&
    convert "$work/now.png" -crop "1x1+$(($1 * scale))+$(($2 * scale))" txt:- | grep -o '#[0-9A-F]\{6\}' | head -1
}
green_at() { [[ $(colour "$1" "$2") == "#00FF00" ]]; }
not_green_at() { ! green_at "$1" "$2"; }

await settled || fail "the opening never came to rest"
cp "$work/b.png" "$work/start.png"
xdotool windowfocus --sync "$win"
# Outline pixels: the list's left edge (x 41, the list at 42) and the play
# button's (x 207, the button at 208, y 81 to 93).
xdotool key Tab
await green_at 41 230 || fail "Tab: no outline at the list"
not_green_at 207 87 || fail "Tab: the play button is outlined too"
xdotool key Tab
await green_at 207 87 || fail "second Tab: no outline at the play button"
not_green_at 41 230 || fail "second Tab: the list is still outlined"
[[ $(colour 208 87) != "#00FF00" ]] || fail "the outline covers the button itself"
xdotool key shift+Tab
await green_at 41 230 || fail "Shift+Tab: no outline at the list"
[[ -n "${KEEP_SHOTS:-}" ]] && cp "$work/now.png" "$KEEP_SHOTS/focused-${scale}x.png"

# A click on the scope, which does nothing: the window as at start.
xdotool mousemove --sync $((X + 100 * scale)) $((Y + 150 * scale)) click 1
await settled || fail "the window did not come to rest after the click"
same "$work/b.png" "$work/start.png" || fail "after the click the window is not as at start"
# The keyboard again: the outline comes back.
xdotool key Tab
await green_at 207 87 || fail "Tab after the click: no outline at the play button"
finish
