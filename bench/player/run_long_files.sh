#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first seek, Play after Stop and Quit during the length scan in an hour's
# file (and one whose rate changes inside it), beside a 30-s file: through
# SDL's disk driver at real-time pace, and through PulseAudio into a null sink.
#   bench/player/run_long_files.sh [build-dir]
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/null_sink.sh"
echo "disk:"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=23 \
  "$build/bench_long_files" 5 2>/dev/null
echo "pulse:"
"$build/bench_long_files" 5 2>/dev/null
