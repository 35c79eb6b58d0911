#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process CPU while playing the same VBR file, side by side in one
# interleaved run: the engine with its scope and two level meters drawing in a
# window, the same with the displays hidden, the same with the file converted
# to 48 kHz (it follows a second of a 48 kHz file), the mpg123 command, and the peers
# Audacious (skinned, its analyzer on) and Qmmp (skinned, its analyzer on) when
# they are installed, and the floors under the displays (bench_display_floor:
# a Qt timer at their pace alone, with Qt's paint path, with direct puts into
# the window, and a plain timerfd). All play through PulseAudio into one null sink (it takes
# sound at a real device's pace) and draw on one X server (Xvfb), whose CPU is
# printed beside each figure. Each program's CPU is taken from 3 s to 3 s +
# SECONDS after its start; the medians over the rounds are compared.
#   bench/player/run_playing.sh [build-dir] [rounds] [seconds]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
seconds=${3:-30}
settle=3
source "$(dirname "$0")/null_sink.sh"
tick=$(getconf CLK_TCK)

# 40 s of a sweep on the left and pink noise on the right, VBR as most files are.
sox -n -r 44100 -c 2 "$work/in.wav" synth $((seconds + settle + 7)) sine 300-3000 pinknoise vol 0.4
lame --quiet -V2 "$work/in.wav" "$work/in.mp3"

# One X server for everyone, on a display nobody uses.
n=90
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
trap 'kill "$xserver" 2>/dev/null; kill "$pulse" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=":$n"
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done

# CPU seconds (user and system, every thread) a process has taken so far.
cpu() { awk -v t="$tick" '{printf "%.3f", ($14 + $15) / t}' "/proc/$1/stat"; }

# A private home, configuration and temporary folder for each peer, so that
# no copy already running is reached and nothing of the user's is read.
peerEnv() {
  local home=$work/home-$1
  rm -rf "$home"
  mkdir -p "$home/config" "$home/tmp"
  echo "env HOME=$home XDG_CONFIG_HOME=$home/config TMPDIR=$home/tmp DBUS_SESSION_BUS_ADDRESS=unix:path=$home/nobus"
}

# Audacious: the Winamp Classic (skinned) interface, not the Qt one; output to
# PulseAudio. A first run writes its plugin list, where the interface is chosen.
audaciousCmd() {
  local e
  e=$(peerEnv audacious)
  local registry=${e#env HOME=}
  registry=${registry%% *}/config/audacious/plugin-registry
  $e timeout 20 audacious -H -q "$work/short.mp3" >/dev/null 2>&1 || true
  [[ -f $registry ]] || return 1
  # Each plugin's entry ends with its "enabled" line.
  awk '/^[a-z]+ \// {path = $2}
       /^enabled / {if (path ~ /qtui\.so$/) $2 = 0; if (path ~ /skins-qt\.so$/) $2 = 1}
       {print}' "$registry" >"$registry.new" && mv "$registry.new" "$registry"
  echo "$e audacious -Q -p $work/in.mp3"
}

# Qmmp: the skinned interface with its analyzer, output to PulseAudio.
qmmpCmd() {
  local e
  e=$(peerEnv qmmp)
  local home=${e#env HOME=}
  home=${home%% *}
  mkdir -p "$home/.qmmp"
  printf '[Output]\ncurrent_plugin=pulse\n[Ui]\ncurrent_plugin=skinned\n' >"$home/.qmmp/qmmprc"
  qmmpEnv=$e
  qmmpLine="$e qmmp --ui skinned"
}

sox -n -r 44100 -c 2 "$work/short.wav" synth 1 sine 440 vol 0.4
lame --quiet -V2 "$work/short.wav" "$work/short.mp3"
sox -n -r 48000 -c 2 "$work/lead48.wav" synth 1 sine 440 vol 0.4
lame --quiet -V2 "$work/lead48.wav" "$work/lead48.mp3"

names=(mpg123 ours ours_displays_off ours_converted)
declare -A cmd
cmd[mpg123]="mpg123 -q -o pulse $work/in.mp3"
cmd[ours]="env QT_QPA_PLATFORM=xcb $build/bench_playing $work/in.mp3 $((seconds + settle + 2))"
cmd[ours_displays_off]="env BENCH_NO_DISPLAYS=1 QT_QPA_PLATFORM=xcb $build/bench_playing $work/in.mp3 $((seconds + settle + 2))"
cmd[ours_converted]="env BENCH_LEAD=$work/lead48.mp3 QT_QPA_PLATFORM=xcb $build/bench_playing $work/in.mp3 $((seconds + settle + 2))"
if command -v audacious >/dev/null; then names+=(audacious); fi
if command -v qmmp >/dev/null; then names+=(qmmp); fi
floors=(qt_timer qt_paint direct_put timerfd)
for mode in "${floors[@]}"; do
  names+=("$mode")
  cmd[$mode]="env QT_QPA_PLATFORM=xcb $build/bench_display_floor $mode $((seconds + settle + 2))"
done
isFloor() { [[ " ${floors[*]} " == *" $1 "* ]]; }

declare -A results xresults frames
for round in $(seq "$rounds"); do
  for name in "${names[@]}"; do
    case $name in
      audacious) c=$(audaciousCmd) || { echo "audacious: no plugin list written" >&2; continue; } ;;
      qmmp) qmmpCmd && c=$qmmpLine ;;
      *) c=${cmd[$name]} ;;
    esac
    $c >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
    # Qmmp takes a file given on its command line only once it is up: it is
    # asked again until it plays, and measured from then.
    if [[ $name == qmmp ]]; then
      for _ in $(seq 40); do
        sleep 0.5
        $qmmpEnv qmmp -e "$work/in.mp3" >/dev/null 2>&1 || continue
        $qmmpEnv qmmp -p >/dev/null 2>&1 || true
        sleep 0.5
        pactl list short sink-inputs | grep -q . && break
      done
    fi
    sleep "$settle"
    if ! isFloor "$name" && ! pactl list short sink-inputs | grep -q .; then
      echo "$name: not playing (round $round)" >&2
      sed 's/^/  /' "$work/err.txt" | tail -5 >&2
    fi
    a=$(cpu "$pid") xa=$(cpu "$xserver")
    sleep "$seconds"
    b=$(cpu "$pid") xb=$(cpu "$xserver")
    # The player's own count of display frames, for the displays' pace.
    if [[ $name == ours ]]; then
      wait "$pid" || true
      f=$(awk '{for (i = 1; i < NF; ++i) if ($i == "visual_events") v = $(i + 1);
               for (i = 1; i < NF; ++i) if ($i == "seconds") s = $(i + 1);
               if (s > 0) printf "%.1f", v / s}' "$work/out.txt")
      frames[$name]+="$f "
    else
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
    results[$name]+="$(awk -v a="$a" -v b="$b" 'BEGIN{printf "%.3f", b - a}') "
    xresults[$name]+="$(awk -v a="$xa" -v b="$xb" 'BEGIN{printf "%.3f", b - a}') "
    sleep 1
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : "nan"}'; }
declare -A med xmed
for name in "${names[@]}"; do
  med[$name]=$(echo "${results[$name]:-}" | median)
  xmed[$name]=$(echo "${xresults[$name]:-}" | median)
  echo "playing_cpu_s $name ${med[$name]} x_server_cpu_s ${xmed[$name]} rounds: ${results[$name]:-}"
done
echo "display_frames_per_s ours ${frames[ours]:-}"
ratio() { awk -v a="${med[$1]}" -v b="${med[$2]}" 'BEGIN{printf "%.2f", a / b}'; }
echo "ratio ours_displays_off/mpg123 $(ratio ours_displays_off mpg123) (goal <= 2)"
echo "ratio ours/mpg123 $(ratio ours mpg123)"
echo "ratio ours_converted/ours $(ratio ours_converted ours)"
for peer in audacious qmmp; do
  [[ -n ${med[$peer]:-} && ${med[$peer]} != nan ]] || continue
  goal=$([[ $peer == audacious ]] && echo 0.6 || echo 0.45)
  xgoal=$([[ $peer == audacious ]] && echo 0.7 || echo 1)
  echo "ratio ours_converted/$peer $(ratio ours_converted "$peer") (goal <= $goal)"
  echo "ratio ours/$peer $(ratio ours "$peer") (goal <= $goal); x_server_cpu_s ours ${xmed[ours]} $peer ${xmed[$peer]} ratio $(awk -v a="${xmed[ours]}" -v b="${xmed[$peer]}" 'BEGIN{printf "%.2f", a / b}') (goal <= $xgoal)"
done
# The displays' own cost: the player with them, less the player without them,
# against the floor of putting three pictures a frame into the window.
cost=$(awk -v a="${med[ours]}" -v b="${med[ours_displays_off]}" 'BEGIN{printf "%.3f", a - b}')
echo "displays_cost_cpu_s $cost direct_put_floor_cpu_s ${med[direct_put]} ratio $(awk -v a="$cost" -v b="${med[direct_put]}" 'BEGIN{printf "%.2f", a / b}') (goal <= 1.5)"
# What each way of bringing the displays' pixels to the server costs alone;
# direct_put is the floor the displays are held to, qt_paint is Qt's paint path.
for mode in "${floors[@]}"; do
  echo "display_path_cpu_s $mode ${med[$mode]} ratio_to_mpg123 $(ratio "$mode" mpg123)"
done
# Stopped or paused, with the displays at rest: how often the process wakes.
for halt in stop pause; do
  BENCH_HALT=$halt QT_QPA_PLATFORM=xcb "$build/bench_playing" "$work/in.mp3" 10
done
