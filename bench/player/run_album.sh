#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An album of 20 tracks cut from one 60 s tone (lame writes each one's delay
# and padding), played through from the first to the last as the window hands
# them on: the user-interface thread's longest stall and the output's underruns.
#   bench/player/run_album.sh [build-dir]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/album"
sox -n -r 44100 -c 2 "$work/tone.wav" synth 60 sine 440 gain -6
for i in $(seq 0 19); do
  sox "$work/tone.wav" "$work/part.wav" trim "$(( i * 132300 ))s" 132300s
  lame --quiet -V 2 "$work/part.wav" "$work/album/$(printf '%02d' "$i").mp3"
done
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/heard.raw" SDL_DISKAUDIODELAY=23 \
  "$build/bench_album" "$work/album" "$work/heard.raw" 2>/dev/null
