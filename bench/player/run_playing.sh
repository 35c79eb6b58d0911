#!/usr/bin/env bash
# Whole-process CPU over 30 s of playback: the engine with its scope and two
# level meters drawing in a window (under Xvfb), against the mpg123 command
# playing the same file. Both play through PulseAudio into a null sink, which
# takes sound at the pace of a real device: the same output path for both.
#   bench/player/run_playing.sh [build-dir]
set -euo pipefail
build=${1:-build}
seconds=30
source "$(dirname "$0")/null_sink.sh"

# 40 s of a sweep on the left and pink noise on the right, VBR as most files are.
sox -n -r 44100 -c 2 "$work/in.wav" synth 40 sine 300-3000 pinknoise vol 0.4
lame --quiet -V2 "$work/in.wav" "$work/in.mp3"

ours=$(xvfb-run -a "$build/bench_playing" "$work/in.mp3" "$seconds" |
  awk '{print $2}')
# mpg123 -n counts MPEG frames: 1152 samples each at 44.1 kHz.
frames=$(( seconds * 44100 / 1152 + 1 ))
theirs=$( { /usr/bin/time -f "%U %S" mpg123 -q -o pulse -n "$frames" "$work/in.mp3" >/dev/null; } 2>&1 |
  tail -1 | awk '{print $1 + $2}')
# The same without the displays: the engine's own share.
alone=$(BENCH_NO_DISPLAYS=1 xvfb-run -a "$build/bench_playing" "$work/in.mp3" "$seconds" |
  awk '{print $2}')
echo "engine_without_displays_cpu_s $alone ratio $(awk -v a="$alone" -v b="$theirs" 'BEGIN{printf "%.2f", a/b}')"
echo "engine_cpu_s $ours mpg123_cpu_s $theirs ratio $(awk -v a="$ours" -v b="$theirs" 'BEGIN{printf "%.2f", a/b}')"
# The floor under both: a Qt window that only wakes at the display's pace, and
# one that also repaints a scope-sized widget each time (no sound, no decoding).
for mode in timer repaint; do
  floor=$(xvfb-run -a "$build/bench_display_floor" "$mode" "$seconds" | awk '{print $2}')
  echo "qt_${mode}_floor_cpu_s $floor ratio $(awk -v a="$floor" -v b="$theirs" 'BEGIN{printf "%.2f", a/b}')"
done
