#!/usr/bin/env bash
# From Play to the first sample handed to the sound device: through SDL's disk
# driver at real-time pace, and through PulseAudio into a null sink.
#   bench/player/run_latency.sh [build-dir]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=bench" \
  --load=module-native-protocol-unix --log-target=file:"$work/pulse.log" &
pulse=$!
trap 'kill "$pulse" 2>/dev/null; wait "$pulse" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
sox -n -r 44100 -c 2 "$work/in.wav" synth 5 sine 440 vol 0.5
lame --quiet -V2 "$work/in.wav" "$work/in.mp3"
echo -n "disk:  "
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/bench_latency" "$work/in.mp3" 20 2>/dev/null
echo -n "pulse: "
SDL_AUDIODRIVER=pulseaudio "$build/bench_latency" "$work/in.mp3" 20
