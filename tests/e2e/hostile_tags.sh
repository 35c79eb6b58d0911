#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program with hostile tags (tests/fuzz/hostile_tags.py), each as the
# file played and as the next entry of its folder, on a private PulseAudio
# server whose null sink is recorded and a private session bus: the sound is
# heard whole and without a gap, the texts come (cut, or the file's name for a
# frame dropped), one line per dropped frame, the bus is answered at once
# throughout, memory stays small and Quit ends it at once. Run under xvfb-run
# by CTest; `--sanitized` leaves the memory figure alone.
player="$1"
sanitized="${2:-}"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"
here=$(cd "$(dirname "$0")" && pwd)

for tool in pulseaudio parec pactl python3 dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "needs $tool; skipped"; exit 0; }
done
make_tone 2 0.5 "$work/lead.mp3" --tt Lead
make_tone 2 0.5 "$work/plain.mp3"
mkdir -p "$work/hostile"
python3 "$here/../fuzz/hostile_tags.py" "$work/hostile" "$work/plain.mp3" || fail "no hostile files"
cp "$work/lead.mp3" "$work/hostile/normal.mp3"  # beside them, as a file of every day

# A server of our own, its null sink at the files' rate, recorded from its monitor.
mkdir -p "$work/pulse"
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio --daemonize=no --exit-idle-time=-1 -n \
  --use-pid-file=no --log-target="file:$work/pulse/log" \
  --load="module-null-sink sink_name=t format=float32le rate=44100 channels=2" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" &
pids+=($!)
export PULSE_SERVER="unix:$work/pulse/native"
await pactl info || { fail "the private PulseAudio server does not answer"; finish; }
start_private_bus
unset SDL_AUDIODRIVER

get() {  # property of org.mpris.MediaPlayer2.Player
  dbus-send --session --print-reply --reply-timeout=5000 --dest=org.mpris.MediaPlayer2.mp3player \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player "string:$1"
}
title() { get Metadata | grep -A1 '"xesam:title"' | tail -1 | sed -E 's/^ *variant *string "(.*)"$/\1/'; }
is_title() { [[ "$(title)" == "$1" ]]; }
now_ms() { date +%s%3N; }

# The recording: how long the sound runs, and its silent gaps of 10 ms or more.
heard() {
  python3 - "$1" <<'PY'
import array, sys
raw = open(sys.argv[1], "rb").read()
a = array.array("f", raw[: len(raw) // 8 * 8])
loud = [i for i in range(0, len(a), 2) if abs(a[i]) > 0.01]
if not loud:
    print("0.00 none"); sys.exit()
gaps, last = [], loud[0]
for i in loud:
    if (i - last) // 2 >= 441:
        gaps.append("%.3f+%.3f" % ((last - loud[0]) / 2 / 44100, (i - last) / 2 / 44100))
    last = i
print("%.2f %s" % ((loud[-1] - loud[0]) / 2 / 44100, ",".join(gaps) or "none"))
PY
}

acutes=$(printf '\xcc\x81%.0s' $(seq 30))
letters=$(printf 'x%.0s' $(seq 2048))  # a title of 1,000,000, as the sound server is told it
# file; title it shows; what is said of it (after "mp3player: <path>: ")
while IFS=';' read -r file want said; do
  for place in playing next; do
    dir="$work/case-${file%.mp3}-$place"
    mkdir -p "$dir"
    cp "$work/hostile/$file" "$dir/2 $file"
    start="$dir/2 $file"
    seconds=2
    if [[ $place == next ]]; then
      cp "$work/lead.mp3" "$dir/1 lead.mp3"
      start="$dir/1 lead.mp3"
      seconds=4
    fi
    parec --device=t.monitor --format=float32le --rate=44100 --channels=2 --raw \
      --latency-msec=20 "$dir/heard.raw" &
    rec=$!
    await test -s "$dir/heard.raw"
    "$player" "$start" 2>"$dir/err" &
    pid=$!
    pids+=("$pid")
    [[ $place == next ]] && { await is_title Lead || fail "$file, $place: the first never played"; }
    # While it plays: each bus read answered at once, the window's thread free.
    slowest=0
    for _ in $(seq 40); do
      t0=$(now_ms)
      got=$(title)
      t=$(($(now_ms) - t0))
      ((t > slowest)) && slowest=$t
      [[ "$got" == "$want" ]] && break
      sleep 0.1
    done
    [[ "$got" == "$want" ]] || fail "$file, $place: shows '${got:0:80}', expected '${want:0:80}'"
    ((slowest < 1000)) || fail "$file, $place: a bus read took $slowest ms"
    # Heard to its end: the window rests once the last file has.
    await bash -c "[[ \$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player \
      /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
      string:org.mpris.MediaPlayer2.Player string:PlaybackStatus) == *Stopped* ]]" ||
      fail "$file, $place: still playing"
    # Half a second more of the monitor: the server's own queue has reached it.
    size=$(stat -c %s "$dir/heard.raw")
    await test "$(stat -c %s "$dir/heard.raw")" -gt $((size + 44100 * 4))
    kill "$rec"
    wait "$rec" 2>/dev/null
    read -r length gaps < <(heard "$dir/heard.raw")
    # Starved sound would be seconds late or missing; a start that the server
    # pads or a loaded machine delays is some 200 ms at the most.
    python3 -c "import sys; sys.exit(not $seconds - 0.05 <= $length <= $seconds + 0.25)" ||
      fail "$file, $place: heard $length s, expected $seconds s (gaps at+length, s: $gaps)"
    python3 -c "import sys; sys.exit(any(float(g.split('+')[1]) >= 0.25 for g in '$gaps'.split(',') if g != 'none'))" ||
      fail "$file, $place: silent gaps (at+length, s) in the sound: $gaps"
    peak=$(sed -nE 's/^VmHWM:\s+([0-9]+) kB/\1/p' "/proc/$pid/status")
    [[ -n "$sanitized" ]] || ((peak < 100 * 1024)) || fail "$file, $place: $((peak / 1024)) MiB at the peak"
    t0=$(now_ms)
    dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.mp3player /org/mpris/MediaPlayer2 \
      org.mpris.MediaPlayer2.Quit >/dev/null || fail "$file, $place: Quit was not answered"
    exited_with "$pid" 0
    quit=$(($(now_ms) - t0))
    # The closing sequence's slide takes some 1.6 s of it, with any file.
    ((quit < 3000)) || fail "$file, $place: Quit took $quit ms"
    expected=""
    [[ -n "$said" ]] && expected="mp3player: $dir/2 $file: $said"
    [[ "$(cat "$dir/err")" == "$expected" ]] || fail "$file, $place: said '$(cat "$dir/err")'"
    echo "$file, $place: heard $length s (gaps $gaps), slowest bus read $slowest ms, peak $((peak / 1024)) MiB, quit in $quit ms"
  done
done <<TABLE
normal.mp3;Lead;
bomb.mp3;2 bomb;tag frame TIT2 too large, ignored
title-70000.mp3;2 title-70000;tag frame TIT2 too large, ignored
title-1000000.mp3;2 title-1000000;tag frame TIT2 too large, ignored
combining.mp3;a$acutes;
long-ape.mp3;$letters;
TABLE
finish
