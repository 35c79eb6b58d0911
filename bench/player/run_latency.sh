#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# From Play to the first sample handed to the sound device: through SDL's disk
# driver at real-time pace, and through PulseAudio into a null sink, both as
# the player reaches it and through SDL's backend for it.
#   bench/player/run_latency.sh [build-dir]
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/null_sink.sh"
sox -n -r 44100 -c 2 "$work/in.wav" synth 5 sine 440 vol 0.5
lame --quiet -V2 "$work/in.wav" "$work/in.mp3"
echo -n "disk:  "
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/bench_latency" "$work/in.mp3" 20 2>/dev/null
echo -n "pulse: "
BENCH_VERBOSE=1 "$build/bench_latency" "$work/in.mp3" 20
echo -n "pulse through SDL: "
SDL_AUDIODRIVER=pulseaudio "$build/bench_latency" "$work/in.mp3" 20
