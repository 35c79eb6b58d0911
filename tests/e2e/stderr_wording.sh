#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Standard error in the program's one wording: with no sound server and no
# card every line is "mp3player: <subject>: <reason>" (no library's own), and
# a file that is not MPEG audio is said in one line, the same whether it came
# on the command line or as the next file to play; a start with too few files
# allowed says so in one line. Run under xvfb-run by CTest.
player="$1"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"
export DBUS_SESSION_BUS_ADDRESS=disabled:

mkdir "$work/music"
make_tone 1 0.5 "$work/music/a.mp3"
echo "not sound" >"$work/music/b.mp3"
said() { grep -qxF "$2" "$1"; }

# No server, no card: PulseAudio refused, then SDL's ALSA driver, naming a card there is none of.
env -u SDL_AUDIODRIVER PULSE_SERVER="unix:$work/none" ALSA_CARD=none \
  "$player" "$work/music/a.mp3" 2>"$work/err" &
pid=$!
pids+=("$pid")
await grep -q "^mp3player: sound output: " "$work/err" || fail "no line on the sound output: $(cat "$work/err")"
# a.mp3 ends, and b.mp3 is the next file: the engine refuses it.
line="mp3player: $work/music/b.mp3: not an MPEG audio file"
await said "$work/err" "$line" || fail "the next file's refusal is not '$line': $(cat "$work/err")"
kill "$pid"
exited_with "$pid" 0
others=$(grep -Ev '^mp3player: [^:]+: .+' "$work/err")
[[ -z $others ]] || fail "lines not in the program's wording: $others"
[[ $(wc -l <"$work/err") -eq 2 ]] || fail "more than the two lines: $(cat "$work/err")"

# The same file on the command line: the same line.
SDL_AUDIODRIVER=dummy "$player" "$work/music/b.mp3" 2>"$work/err" &
pid=$!
pids+=("$pid")
await said "$work/err" "$line" || fail "on the command line it is not '$line': $(cat "$work/err")"
kill "$pid"
exited_with "$pid" 0
[[ $(wc -l <"$work/err") -eq 1 ]] || fail "more than one line: $(cat "$work/err")"

# Too few files may be opened, by a limit the player cannot raise: one line and status 1.
(
  ulimit -n 16
  SDL_AUDIODRIVER=dummy exec "$player" "$work/music/a.mp3"
) 2>"$work/err"
status=$?
[[ $status -eq 1 ]] || fail "with 16 open files allowed it ended with $status, expected 1"
said "$work/err" "mp3player: open files: the limit of 16 is too low to start (64 are needed)" ||
  fail "with 16 open files allowed it said: $(cat "$work/err")"
# A low limit of its own that the system lets it raise: it starts.
(
  ulimit -Sn 16
  SDL_AUDIODRIVER=dummy exec "$player" "$work/music/a.mp3"
) 2>"$work/err" &
pid=$!
pids+=("$pid")
await_window || fail "with a raisable limit of 16 no window: $(cat "$work/err")"
kill "$pid"
exited_with "$pid" 0
finish
