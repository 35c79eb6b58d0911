#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's command line on a private session bus: the verbs that
# steer the running player (checked through its MPRIS properties), with one
# running and with none; file:// URIs and a name that is not UTF-8; and the
# table of faults, each one line on standard error. Run under xvfb-run by
# CTest; the bus daemon is ended on the way out.
player="$1"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"

odd=$'\xe9t\xe9.mp3'  # Latin-1 bytes: not UTF-8
mkdir -p "$work/music" "$work/odd" "$work/bad/lockdir"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 20 sine 440 vol 0.5 &&
  lame --quiet -b 32 --tt Alpha "$work/tone.wav" "$work/music/a one.mp3" &&
  lame --quiet -b 32 --tt Beta "$work/tone.wav" "$work/music/b.mp3" &&
  lame --quiet -b 32 --tt Odd "$work/tone.wav" "$work/odd/$odd" ||
  { echo "sox and lame make the fixture; skipped"; exit 0; }
echo "not sound" >"$work/bad/fake.mp3"
cp "$work/music/b.mp3" "$work/bad/locked.mp3"
cp "$work/tone.wav" "$work/bad/tone.wav"
chmod 000 "$work/bad/locked.mp3" "$work/bad/lockdir"

export SDL_AUDIODRIVER=dummy
# As root, without the capabilities that read past permissions.
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search --)

verbs=(play pause play-pause stop next previous)
# --- No bus at all, and a bus with no player: each verb says so and ends with 1.
for verb in "${verbs[@]}"; do
  DBUS_SESSION_BUS_ADDRESS=disabled: "$player" "--$verb" >"$work/out" 2>"$work/err"
  s=$?
  [[ $s -eq 1 ]] || fail "--$verb without a bus ended with $s"
  [[ "$(cat "$work/err")" == "mp3player: session bus: no player is running" ]] ||
    fail "--$verb without a bus said: $(cat "$work/err")"
done
start_private_bus
for verb in "${verbs[@]}"; do
  "$player" "--$verb" >"$work/out" 2>"$work/err"
  s=$?
  [[ $s -eq 1 ]] || fail "--$verb with none running ended with $s"
  [[ "$(cat "$work/err")" == "mp3player: session bus: no player is running" ]] ||
    fail "--$verb with none running said: $(cat "$work/err")"
done
"$player" --play "$work/music" 2>"$work/err"
[[ $? -eq 2 ]] || fail "a verb with a path is no usage error"
"$player" --help >"$work/out"
for verb in "${verbs[@]}"; do grep -qE -- "^ +--$verb " "$work/out" || fail "--help lists no --$verb"; done

get() {  # property of org.mpris.MediaPlayer2.Player
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "string:$1"
}
status() { get PlaybackStatus | sed -nE 's/.*string "(.*)"/\1/p'; }
title() { get Metadata | grep -A1 '"xesam:title"' | tail -1 | sed -E 's/.*string "(.*)"/\1/'; }
is() { [[ "$("$1")" == "$2" ]]; }
quit() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
    org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered"
}

# --- A file:// URI (localhost, an escaped space) opens its path, and plays.
"$player" "file://localhost$work/music/a%20one.mp3" 2>"$work/first.err" &
first=$!
pids+=("$first")
await is title Alpha || fail "a file:// URI did not play its file: '$(title)'"
await is status Playing || fail "a file:// URI: $(status)"

# --- The verbs against the running player: verb; PlaybackStatus; title after it.
while IFS=';' read -r verb want_status want_title; do
  "$player" "--$verb" >"$work/out" 2>"$work/err"
  s=$?
  [[ $s -eq 0 ]] || fail "--$verb ended with $s: $(cat "$work/err")"
  [[ -s "$work/err" ]] && fail "--$verb said: $(cat "$work/err")"
  await is status "$want_status" || fail "after --$verb: $(status), expected $want_status"
  await is title "$want_title" || fail "after --$verb: '$(title)', expected $want_title"
done <<'TABLE'
pause;Paused;Alpha
play;Playing;Alpha
play-pause;Paused;Alpha
play-pause;Playing;Alpha
next;Playing;Beta
previous;Playing;Alpha
stop;Stopped;Alpha
play;Playing;Alpha
TABLE

# --- A name that is not UTF-8, handed over as a path, then as a file:// URI of its bytes.
"$player" "$work/music/b.mp3"
await is title Beta || fail "the hand-over of b.mp3 did not play: '$(title)'"
"$player" "$work/odd/$odd" 2>"$work/err"
[[ $? -eq 0 ]] || fail "the hand-over of a name that is not UTF-8 did not end with 0"
await is title Odd || fail "a name that is not UTF-8, handed over, does not play: '$(title)' $(cat "$work/err")"
"$player" "$work/music/b.mp3"
await is title Beta || fail "the hand-over of b.mp3 did not play: '$(title)'"
"$player" "file://$work/odd/%E9t%E9.mp3" 2>"$work/err"
await is title Odd || fail "a file:// URI of bytes that are not UTF-8 does not play: '$(title)' $(cat "$work/err")"
quit
exited_with "$first" 0
[[ -s "$work/first.err" ]] && fail "the player said: $(cat "$work/first.err")"

# ... and as the first start's own argument.
"$player" "$work/odd/$odd" 2>"$work/odd.err" &
pids+=($!)
await is title Odd || fail "a name that is not UTF-8 does not play at start: '$(title)' $(cat "$work/odd.err")"
await is status Playing || fail "a name that is not UTF-8 at start: $(status)"
quit
exited_with "${pids[-1]}" 0

# --- Faults: each start says one line on standard error, and the window opens as without it.
# argument (under $work/bad); the one line's reason
while IFS=';' read -r name reason; do
  "${as_user[@]}" "$player" "$work/bad/$name" 2>"$work/fault.err" &
  pids+=($!)
  await grep -q . "$work/fault.err" || fail "$name: nothing said"
  await is status Stopped || fail "$name: the window does not answer"
  quit
  exited_with "${pids[-1]}" 0
  [[ "$(cat "$work/fault.err")" == "mp3player: $work/bad/$name: $reason" ]] ||
    fail "$name: said '$(cat "$work/fault.err")', expected 'mp3player: $work/bad/$name: $reason'"
done <<'TABLE'
missing.mp3;no such file or folder
locked.mp3;permission denied
fake.mp3;not an MPEG audio file
tone.wav;not an MP3 file
nowhere;no such file or folder
lockdir;permission denied
TABLE

finish
