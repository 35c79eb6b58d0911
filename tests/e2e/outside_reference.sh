#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program plays an album of three rates and modes, a track of 40 ms
# among them, through a private PulseAudio server's 48 kHz null sink; what its
# monitor records is compared with the outside reference: the mpg123
# command's decodes, each converted by sox's very-high-quality rate to the
# stream's format, end to end. Skipped
# without mpg123, sox, lame, pulseaudio or parec. Run under xvfb-run by CTest.
player="$1"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"
for tool in mpg123 sox lame pulseaudio parec pacat python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool; skipped"; exit 0; }
done
start_private_bus

# a: 48 kHz stereo, the stream's own, then b, 40 ms of it, far shorter than
# the output's queue; c: 44.1 kHz stereo and d: 32 kHz mono, converted.
mkdir -p "$work/album"
while read -r name rate channels hz seconds; do
  sox -n -r "$rate" -c "$channels" "$work/$name.wav" synth "$seconds" sine "$hz" vol 0.5 &&
    lame --quiet -b 192 "$work/$name.wav" "$work/album/$name.mp3" || { fail "no fixture $name"; finish; }
done <<'ALBUM'
a 48000 2 440 1.0
b 48000 2 880 0.04
c 44100 2 1000 1.0
d 32000 1 660 1.0
ALBUM

# The reference: decoded by mpg123 as floats, converted by sox, joined.
parts=()
for name in a b c d; do
  mpg123 -q -e f32 -w "$work/$name.dec.wav" "$work/album/$name.mp3" || fail "mpg123 could not decode $name"
  sox -D "$work/$name.dec.wav" -e floating-point -b 32 "$work/$name.48.wav" rate -v 48000 channels 2
  parts+=("$work/$name.48.wav")
done
sox -D "${parts[@]}" -t raw -e floating-point -b 32 "$work/reference.raw"

# A private server whose sink takes the stream as it is; a stream of silence
# keeps the sink running, so that its monitor hands on all that is played.
pa=$work/pulse
mkdir -p "$pa"
HOME=$pa XDG_RUNTIME_DIR=$pa pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  --load="module-null-sink sink_name=t format=float32le rate=48000 channels=2" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$pa/native" \
  --log-target="file:$pa/log" &
pids+=($!)
export PULSE_SERVER="unix:$pa/native"
await pactl info || { fail "the private server did not start"; finish; }
pacat --playback --raw --latency-msec=10 /dev/zero 2>/dev/null &
pids+=($!)
parec --device=t.monitor --format=float32le --rate=48000 --channels=2 --raw --latency-msec=20 \
  "$work/heard.raw" 2>/dev/null &
pids+=($!)
await test -s "$work/heard.raw" || fail "the monitor records nothing"

"$player" "$work/album/a.mp3" 2>"$work/err" &
p=$!
pids+=($p)
await playerctl -p mp3player status || fail "the player is not on the bus"
stopped() { [[ "$(playerctl -p mp3player status 2>/dev/null)" == Stopped ]]; }
for _ in $(seq 10); do stopped && break; sleep 1; done  # the album lasts 3.04 s
stopped || fail "the album did not end"
sleep 0.3  # the monitor hands on the end a little later
kill "$p"
wait "$p"
[[ -s "$work/err" ]] && fail "standard error: $(cat "$work/err")"

python3 - "$work/heard.raw" "$work/reference.raw" <<'PY' || fail "the monitor differs from the reference"
import array, sys
def floats(path):
    a = array.array("f")
    with open(path, "rb") as f:
        a.frombytes(f.read())
    return a
heard, ref = floats(sys.argv[1]), floats(sys.argv[2])
rate = 48000
start = next(i for i in range(0, len(heard), 2) if abs(heard[i]) > 1e-3) // 2
# Aligned where the two agree best, past the fade-in.
window = range(rate // 50, rate // 5)
def cost(offset):
    return sum((heard[2 * (offset + i)] - ref[2 * i]) ** 2 for i in window)
offset = min(range(max(0, start - 50), start + 50), key=cost)
frames = len(ref) // 2
if offset + frames > len(heard) // 2:
    print(f"the monitor holds {len(heard) // 2 - offset} frames of the album's {frames}")
    sys.exit(1)
# Everything but the first and last fades (5 ms each, and a margin).
worst, at = 0.0, 0
for i in range(rate // 100, frames - rate // 100):
    for c in (0, 1):
        d = abs(heard[2 * (offset + i) + c] - ref[2 * i + c])
        if d > worst:
            worst, at = d, i
print(f"largest difference {worst:.2e} at {at / rate:.4f} s of {frames / rate:.3f} s")
# Silence after the album's end: nothing doubled, nothing left over.
tail = heard[2 * (offset + frames):2 * (offset + frames + rate // 10)]
loud = max((abs(v) for v in tail), default=0.0)
ok = worst <= 1e-4 and loud <= 1e-3
if not ok:
    print(f"after the end: {loud:.2e}")
sys.exit(0 if ok else 1)
PY
finish
