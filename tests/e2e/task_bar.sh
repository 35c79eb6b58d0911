#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window under a real window manager and task bar (openbox, tint2): it
# carries the skip-taskbar and skip-pager states, and the panel shows no button
# for it beside other programs'. Run under xvfb-run by CTest.
player="$1"
here=$(dirname "$0")
# shellcheck source=support.sh
source "$here/support.sh"
export DBUS_SESSION_BUS_ADDRESS=disabled: SDL_AUDIODRIVER=dummy

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
await xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
tint2 -c "$here/task_bar.tint2rc" 2>/dev/null &
pids+=($!)
await xdotool search --onlyvisible --classname '^tint2$' || fail "tint2 did not start"

height=$(xdotool getdisplaygeometry | cut -d' ' -f2)
panel() { import -window root -crop "800x30+0+$((height - 30))" +repage "$1"; }
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
panel_is() { panel "$work/now.png" && same "$work/now.png" "$1"; }
panel_is_not() { ! panel_is "$1"; }
other() { xmessage -geometry +10+10 "$1" & pids+=($!); }

# The panel's picture with two other programs: two buttons side by side.
panel "$work/empty.png"
other first
first=$!
await panel_is_not "$work/empty.png" || fail "the panel shows no button for another program"
panel "$work/one.png"
other second
second=$!
await panel_is_not "$work/one.png" || fail "the panel shows no second button"
panel "$work/two.png"
kill "$second"
await panel_is "$work/one.png" || fail "the second button stayed"

# The player between them: a button of its own would stand before the second's.
"$player" 2>"$work/err" &
pids+=($!)
player_pid=$!
await_window || fail "the player showed no window: $(cat "$work/err")"
states=$(xprop -id "$win" _NET_WM_STATE)
[[ $states == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "no skip-taskbar state: $states"
[[ $states == *_NET_WM_STATE_SKIP_PAGER* ]] || fail "no skip-pager state: $states"
other second
await panel_is "$work/two.png" || fail "the panel shows a button for the player"
# The screen as a person sees it, kept where TASK_BAR_SHOT names.
[[ -n "${TASK_BAR_SHOT:-}" ]] && import -window root "$TASK_BAR_SHOT"
kill "$first"
kill "$player_pid"
finish
