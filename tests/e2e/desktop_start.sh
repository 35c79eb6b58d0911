#!/usr/bin/env bash
# The real program started from outside: the command line's table, one
# instance on a private session bus (a second start hands its argument over and
# ends), and without a bus each start its own window. Run under xvfb-run by
# CTest; the private bus daemon is ended on the way out.
set -uo pipefail
player="$1"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [[ -n "${bus_pid:-}" ]] && kill "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Waits (bounded, 10 s) until a command succeeds.
await() {
  for _ in $(seq 500); do "$@" >/dev/null 2>&1 && return 0; sleep 0.02; done
  return 1
}
windows() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l; }
windows_are() { [[ $(windows) -eq $1 ]]; }
title_is() { [[ "$(title)" == "$1" ]]; }
exited_with() {  # pid, expected status
  for _ in $(seq 500); do kill -0 "$1" 2>/dev/null || break; sleep 0.02; done
  if kill -0 "$1" 2>/dev/null; then fail "pid $1 did not end"; return 1; fi
  wait "$1"; local s=$?
  [[ $s -eq $2 ]] || { fail "pid $1 ended with $s, expected $2"; return 1; }
}

mkdir -p "$work/music" "$work/other"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 3 sine 440 vol 0.5 &&
  lame --quiet -b 128 --tt Tone --ta Tester "$work/tone.wav" "$work/music/a.mp3" &&
  lame --quiet -b 128 --tt Other --ta Tester "$work/tone.wav" "$work/other/b.mp3" ||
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
/a /b;2;;one folder or file at most
TABLE

# --- One instance on a private session bus.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/address" 4>"$work/bus_pid"
bus_pid=$(cat "$work/bus_pid")
export DBUS_SESSION_BUS_ADDRESS=$(cat "$work/address")
export SDL_AUDIODRIVER=dummy
name_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -qF "\"$1\""
}
title() {
  dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata |
    grep -A1 '"xesam:title"' | tail -1 | sed -E 's/.*string "(.*)"/\1/'
}

"$player" "$work/music" 2>"$work/first.err" &
first=$!
pids+=("$first")
await name_on_bus org.mpris.MediaPlayer2.mp3player || fail "the first start took no name on the bus"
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
grep -qxF "mp3player: $work/music/fake.mp3: no MPEG audio in the file" "$work/bad.err" ||
  fail "no clear line for a bad file: $(cat "$work/bad.err")"
[[ "$(windows)" -eq 1 ]] || fail "$(windows) windows after four starts"
[[ "$(title)" == Other ]] || fail "the bad file changed the track: '$(title)'"

# The holder of the name does not answer (stopped): the next start is a player of its own.
kill -STOP "$first"
"$player" "$work/music" 2>"$work/own.err" &
own=$!
pids+=("$own")
await name_on_bus "org.mpris.MediaPlayer2.mp3player.instance$own" ||
  fail "a start beside a silent player took no name of its own"
grep -qF "the running player does not answer" "$work/own.err" || fail "no word of the silent player"
kill -CONT "$first"
dbus-send --session --print-reply --dest="org.mpris.MediaPlayer2.mp3player.instance$own" \
  /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null || fail "the own player did not answer Quit"
exited_with "$own" 0 || cat "$work/own.err" >&2

# Quit over the bus: the closing sequence, then status 0.
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit was not answered"
exited_with "$first" 0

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

[[ $failures -eq 0 ]] && echo "all passed"
exit $((failures > 0))
