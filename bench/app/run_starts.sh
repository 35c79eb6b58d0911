#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts of the real program in parallel, each pair on an X server of its own
# that resets whenever its last client leaves, and counts the starts that did
# not end as the bench ended them (an abort is 134). Load the machine alongside
# to widen the races.
# usage: bench/app/run_starts.sh build/mp3player [servers=8] [rounds=40]
set -uo pipefail
player=$(realpath "$1")
servers="${2:-8}"
rounds="${3:-40}"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

one_server() {  # display number
  local d=$1 bad=0
  Xvfb ":$d" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=":$d"
  for _ in $(seq 400); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
  for r in $(seq "$rounds"); do
    "$player" /nowhere 2>"$work/$d.$r.a" &
    local a=$!
    "$player" 2>"$work/$d.$r.b" &
    local b=$!
    for _ in $(seq 250); do
      [[ $(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l) -ge 2 ]] && break
      kill -0 $a 2>/dev/null && kill -0 $b 2>/dev/null || break
      sleep 0.02
    done
    kill $a $b 2>/dev/null
    for p in $a $b; do
      wait $p
      local s=$?
      [[ $s -eq 143 ]] || { bad=$((bad + 1)); echo "display :$d round $r: pid $p ended with $s"; }
    done
  done
  kill $xvfb
  echo "$bad" >"$work/bad.$d"
}

base=$((200 + RANDOM % 300))
for i in $(seq "$servers"); do one_server $((base + i)) & done
wait
total=$(cat "$work"/bad.* | awk '{ s += $1 } END { print s + 0 }')
echo "starts: $((servers * rounds * 2)), not ended by the bench: $total"
grep -h "could not connect\|X display" "$work"/*.[ab] 2>/dev/null | sort | uniq -c
