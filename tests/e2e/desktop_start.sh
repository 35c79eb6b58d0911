#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program started from outside: the command line's table, one
# instance on a private session bus (a second start hands its argument over and
# ends), and without a bus each start its own window. Run under xvfb-run by
# CTest; the private bus daemon is ended on the way out.
player="$1"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"
windows() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l; }
windows_are() { [[ $(windows) -eq $1 ]]; }
title_is() { [[ "$(title)" == "$1" ]]; }

mkdir -p "$work/music" "$work/other" "$work/third" "$work/ten"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 3 sine 440 vol 0.5 &&
  lame --quiet -b 128 --tt Tone --ta Tester "$work/tone.wav" "$work/music/a.mp3" &&
  lame --quiet -b 128 --tt Other --ta Tester "$work/tone.wav" "$work/other/b.mp3" &&
  lame --quiet -b 128 --tt Third --ta Tester "$work/tone.wav" "$work/third/c.mp3" ||
  { echo "sox and lame make the fixture; skipped"; exit 0; }
echo "not sound" >"$work/music/fake.mp3"

# --- The command line: what each argument prints and ends with, no display needed.
# arguments; exit status; standard output has; standard error has
while IFS=';' read -r args status out err; do
  # shellcheck disable=SC2086
  env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: "$player" $args >"$work/out" 2>"$work/err"
  got=$?
  [[ $got -eq $status ]] || fail "'$args' ended with $got, expected $status"
  [[ -z "$out" ]] || grep -qF -- "$out" "$work/out" || fail "'$args' printed no '$out': $(cat "$work/out")"
  [[ -z "$err" ]] || grep -qF -- "$err" "$work/err" || fail "'$args' said no '$err': $(cat "$work/err")"
done <<'TABLE'
--help;0;Usage: mp3player [options] [FOLDER | FILE.mp3];
-h;0;-v, --version;
--version;0;mp3player 0.1;
--bogus;2;;Unknown option 'bogus'.
--bogus;2;;Usage: mp3player [--help] [--version] [FOLDER | FILE.mp3]
--bogus;2;;mp3player --play | --pause | --play-pause | --stop | --next | --previous
/a /b;2;;one folder or file at most
--next /a;2;;mp3player: a command takes no folder or file
--play --stop;2;;mp3player: one command at most
file://elsewhere/a.mp3;2;;mp3player: file://elsewhere/a.mp3: not a local file
--help;0;--play-pause ;
TABLE

# --- One instance on a private session bus.
start_private_bus
export SDL_AUDIODRIVER=dummy
name_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -qF "\"$1\""
}
title() {  # of the player holding the name, or of the one named
  dbus-send --session --print-reply --dest="${1:-org.mpris.MediaPlayer2.mp3player}" /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata |
    grep -A1 '"xesam:title"' | tail -1 | sed -E 's/.*string "(.*)"/\1/'
}
title_of_is() { [[ "$(title "$1")" == "$2" ]]; }
players() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -c '"org.mpris.MediaPlayer2.mp3player'
}

"$player" "$work/music" 2>"$work/first.err" &
first=$!
pids+=("$first")
# The name is taken before the window is built, and a call that comes before
# the objects are there is answered once they are.
for _ in $(seq 2000); do name_on_bus org.mpris.MediaPlayer2.mp3player && break; sleep 0.005; done
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
  org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2 string:Identity >"$work/early" 2>&1 ||
  fail "a call at start was not answered: $(cat "$work/early")"
grep -qF '"MP3 player"' "$work/early" || fail "a call at start had the wrong answer: $(cat "$work/early")"
await windows_are 1 || fail "the first start shows no window"

# A second start with a file: handed over, it ends at once; the first plays the file.
timeout 10 "$player" "$work/other/b.mp3" 2>"$work/second.err"
[[ $? -eq 0 ]] || fail "the second start with a file did not end with 0"
await title_is Other || fail "the first window does not play the handed file: '$(title)'"
# With a folder, then with nothing: it ends, the first still the only window.
timeout 10 "$player" "$work/music"
[[ $? -eq 0 ]] || fail "the second start with a folder did not end with 0"
timeout 10 "$player"
[[ $? -eq 0 ]] || fail "the second start without an argument did not end with 0"
# A bad path: one line on standard error, and the first goes on as it was.
timeout 10 "$player" "$work/music/fake.mp3" 2>"$work/bad.err"
[[ $? -eq 0 ]] || fail "the second start with a bad file did not end with 0"
grep -qxF "mp3player: $work/music/fake.mp3: not an MPEG audio file" "$work/bad.err" ||
  fail "no clear line for a bad file: $(cat "$work/bad.err")"
[[ "$(windows)" -eq 1 ]] || fail "$(windows) windows after four starts"
[[ "$(title)" == Other ]] || fail "the bad file changed the track: '$(title)'"

# A hand-over whose start has given up is dropped, not carried out late.
late=$(printf '%s' "$work/third/c.mp3" | od -An -tu1 | tr -s ' \n' ',' | sed 's/^,//; s/,$//')
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mp3player/HandOver \
  org.mp3player.HandOver.Open "array:byte:$late" int64:0 >"$work/late" 2>&1 &&
  fail "a hand-over past its time was taken"
grep -qF org.mp3player.Error.TooLate "$work/late" || fail "a late hand-over: $(cat "$work/late")"

# The holder of the name does not answer (stopped): the next start says so in
# one line and is a player of its own; the stopped one, resumed, never plays
# the file that the other now plays.
kill -STOP "$first"
started=$(date +%s%N)
"$player" "$work/third/c.mp3" 2>"$work/own.err" &
own=$!
pids+=("$own")
await name_on_bus "org.mpris.MediaPlayer2.mp3player.instance$own" ||
  fail "a start beside a silent player took no name of its own"
waited=$((($(date +%s%N) - started) / 1000000))
((waited < 3000)) || fail "the start beside a silent player waited $waited ms"
[[ "$(cat "$work/own.err")" == "mp3player: session bus: the running player does not answer; starting another beside it" ]] ||
  fail "no one line of the silent player: $(cat "$work/own.err")"
await title_of_is "org.mpris.MediaPlayer2.mp3player.instance$own" Third ||
  fail "the start beside plays no file of its own: '$(title "org.mpris.MediaPlayer2.mp3player.instance$own")'"
kill -CONT "$first"
[[ "$(title)" == Other ]] || fail "the resumed player took the other's file: '$(title)'"
dbus-send --session --print-reply --dest="org.mpris.MediaPlayer2.mp3player.instance$own" \
  /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null || fail "the own player did not answer Quit"
exited_with "$own" 0 || cat "$work/own.err" >&2

# Quit over the bus: the closing sequence, then status 0.
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered"
exited_with "$first" 0

# --- Ten starts at one moment: one player, which takes each of the nine
# hand-overs exactly once (each call answered once, by it).
for i in $(seq 0 9); do cp "$work/music/a.mp3" "$work/ten/t$i.mp3"; done
dbus-monitor --session "type='method_call',interface='org.mp3player.HandOver'" \
  "type='method_return'" "type='error'" >"$work/monitor" 2>/dev/null &
monitor=$!
pids+=("$monitor")
sleep 0.5  # the monitor is listening: nothing to wait on for that
ten=()
for i in $(seq 0 9); do
  "$player" "$work/ten/t$i.mp3" 2>"$work/ten$i.err" &
  ten+=($!)
  pids+=($!)
done
alive() { local n=0 p; for p in "${ten[@]}"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done; echo $n; }
one_alive() { [[ $(alive) -le 1 ]]; }
await one_alive
ended=0 running=()
for p in "${ten[@]}"; do
  if kill -0 "$p" 2>/dev/null; then running+=("$p"); else wait "$p" && ended=$((ended + 1)); fi
done
[[ ${#running[@]} -eq 1 && $ended -eq 9 ]] ||
  fail "ten starts: ${#running[@]} still running, $ended ended with 0"
[[ $(players) -eq 1 ]] || fail "ten starts: $(players) players on the bus"
await windows_are 1 || fail "ten starts: $(windows) windows"
kill "$monitor"
# Each Open call, by sender and serial, and the answers to it.
answered=$(awk '
  /^method call/ && /member=Open/ { for (i = 1; i <= NF; i++) { if ($i ~ /^sender=/) s = substr($i, 8); if ($i ~ /^serial=/) n = substr($i, 8) } calls[s " " n] = 1; ncalls++ }
  /^(method return|error)/ { for (i = 1; i <= NF; i++) { if ($i ~ /^destination=/) d = substr($i, 13); if ($i ~ /^reply_serial=/) r = substr($i, 14) } if ((d " " r) in calls) answers[d " " r]++ }
  END { ok = 0; for (c in calls) if (answers[c] == 1) ok++; print ncalls, ok }' "$work/monitor")
[[ "$answered" == "9 9" ]] || fail "ten starts: hand-over calls and single answers: $answered"
grep -q "^error" "$work/monitor" && fail "ten starts: an error on the bus: $(grep -A1 '^error' "$work/monitor")"
cat "$work"/ten*.err | grep -q "mp3player:" && fail "ten starts said: $(cat "$work"/ten*.err)"
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered after ten starts"
exited_with "${running[0]:-0}" 0

# --- No session bus: each start is its own window; a bad path is said and the window opens.
kill "$bus_pid"
unset bus_pid
export DBUS_SESSION_BUS_ADDRESS=disabled:  # never the user's bus
"$player" "$work/nowhere" 2>"$work/nobus1.err" &
a=$!
pids+=("$a")
"$player" 2>"$work/nobus2.err" &
b=$!
pids+=("$b")
await windows_are 2 || fail "without a bus, two starts show $(windows) windows"
await grep -qxF "mp3player: $work/nowhere: no such file or folder" "$work/nobus1.err" ||
  fail "no clear line for a missing path: $(cat "$work/nobus1.err")"
grep -qi "bus" "$work/nobus1.err" "$work/nobus2.err" && fail "a start without a bus spoke of it"
# Ctrl+Q closes as the close button does.
for w in $(xdotool search --onlyvisible --name '^Form1$'); do
  xdotool windowfocus --sync "$w" key ctrl+q
done
exited_with "$a" 0
exited_with "$b" 0

finish
