# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts: a private PulseAudio server with a null sink
# (it takes sound at a real device's pace) in a temporary folder, $work, which
# goes with the server when the script exits.
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=bench" \
  --load=module-native-protocol-unix --log-target=file:"$work/pulse.log" &
pulse=$!
trap 'kill "$pulse" 2>/dev/null; wait "$pulse" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
