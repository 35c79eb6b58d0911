#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SIGTERM, SIGINT and SIGHUP end the player as Quit does: status 0, and the
# cover it showed on the bus is gone from $XDG_RUNTIME_DIR with its folder.
# Run under xvfb-run by CTest, on a private session bus.
player="$1"
# shellcheck source=support.sh
source "$(dirname "$0")/support.sh"
export SDL_AUDIODRIVER=dummy

convert -size 16x16 xc:red "$work/cover.png" || { echo "ImageMagick makes the cover; skipped"; exit 0; }
make_tone 20 0.5 "$work/tone.mp3" --tt Tone --ti "$work/cover.png"
start_private_bus
listing() { find "$XDG_RUNTIME_DIR" -mindepth 1 | sort; }
before=$(listing)  # the bus daemon's own
left_behind() { comm -13 <(echo "$before") <(listing); }
cover_shown() { [[ -n $(find "$XDG_RUNTIME_DIR" -mindepth 1 -type f) ]]; }

for signal in TERM INT HUP; do
  "$player" "$work/tone.mp3" 2>"$work/err" &
  pid=$!
  pids+=("$pid")
  await cover_shown || fail "SIG$signal: no cover was shown: $(cat "$work/err")"
  kill -s "$signal" "$pid"
  exited_with "$pid" 0 || fail "SIG$signal did not end the player as Quit does"
  [[ -z $(left_behind) ]] || fail "SIG$signal left behind: $(left_behind)"
  [[ ! -s "$work/err" ]] || fail "SIG$signal: standard error has: $(cat "$work/err")"
done

# A second signal while the closing runs ends it at once.
"$player" "$work/tone.mp3" 2>"$work/err" &
pid=$!
pids+=("$pid")
await cover_shown || fail "no cover was shown: $(cat "$work/err")"
kill -s INT "$pid" && kill -s INT "$pid"
exited_with "$pid" 0
[[ -z $(left_behind) ]] || fail "two signals left behind: $(left_behind)"
finish
