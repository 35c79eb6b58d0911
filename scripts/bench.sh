#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the player (installing what is missing) and runs every benchmark; each
# prints its figures and the ratio against its reference, measured in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --bench
[[ -f build/CMakeCache.txt ]] || cmake --preset default >/dev/null
cmake --build --preset default
b=build
x11() { xvfb-run -a -s "-screen 0 800x600x24" env QT_QPA_PLATFORM=xcb "$@"; }

echo "== first paint and memory (against a minimal Qt program)"
DBUS_SESSION_BUS_ADDRESS=disabled: x11 $b/bench_first_paint $b/first_paint_player $b/first_paint_minimal 21
echo "== first paint with the player on a session bus (MPRIS)"
x11 dbus-run-session -- $b/bench_first_paint $b/first_paint_player $b/first_paint_minimal 21
echo "== a bus client calling 1,000 times a second"
SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen dbus-run-session -- $b/bench_bus_load
echo "== listing 10,000 tracks"
QT_QPA_PLATFORM=offscreen $b/bench_library
echo "== decoding, exact length, seeking"
$b/bench_decode
$b/bench_length
$b/bench_seek
echo "== engine: Play to the first sample; CPU while playing (against mpg123)"
bench/player/run_latency.sh $b
bench/player/run_playing.sh $b
echo "== long files: the first seek, Play after Stop, Quit during the length scan (against 30 s)"
bench/player/run_long_files.sh $b
echo "== an album of 20 tracks played through: UI stalls and underruns while each next is prepared"
bench/player/run_album.sh $b
echo "== whole program: Click to the first sample, memory while playing"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/music"
sox -n -r 44100 -c 2 "$work/a.wav" synth 30 sine 440 vol 0.5
lame --quiet -b 192 "$work/a.wav" "$work/music/a.mp3"
lame --quiet -V 2 "$work/a.wav" "$work/music/b.mp3"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=23 \
  x11 $b/bench_click_to_sound "$work/music" 21 10 2>/dev/null
