#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the engine's readers with libFuzzer (ASan and UBSan): each target for
# the given seconds (60 by default) on half the cores. A crash, a leak,
# undefined behaviour, a timeout or running out of memory fails; the input that
# did it is kept in build-fuzz/artifacts/. Seeds: the heads and tails (64 KiB
# at most) of ../shared/corpus when it is there, a few small files made here
# otherwise, and always the hostile tags of tests/fuzz/hostile_tags.py (a
# compression bomb, huge and endlessly combining titles), which the tag
# reader's bounds keep within the memory limit.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ -f build-fuzz/CMakeCache.txt ]] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seeds=$work/seeds
mkdir -p "$seeds" build-fuzz/artifacts
if [[ -d ../shared/corpus/files ]]; then
  i=0
  while IFS= read -r -d '' f; do
    head -c 65536 "$f" >"$seeds/head$i"
    (($(stat -c %s "$f") > 65536)) && tail -c 65536 "$f" >"$seeds/tail$i"
    i=$((i + 1))
  done < <(find ../shared/corpus/files -type f -print0)
else
  sox -n -r 44100 -c 2 "$work/st.wav" synth 0.3 sine 440 sine 1250
  sox -n -r 22050 -c 1 "$work/mono.wav" synth 0.3 sine 440
  lame --quiet -b 128 --tt "Title" --ta "Artist" "$work/st.wav" "$seeds/cbr.mp3"
  lame --quiet -V 4 --id3v1-only --tt "Кино" "$work/mono.wav" "$seeds/vbr-v1.mp3"
  lame --quiet --freeformat -b 320 --id3v2-only --tt "Free" "$work/st.wav" "$seeds/free.mp3"
  head -c 3000 "$seeds/cbr.mp3" >"$seeds/cut.mp3"
fi
python3 tests/fuzz/hostile_tags.py "$seeds"

jobs=$(($(nproc) / 2))
((jobs > 0)) || jobs=1
export TMPDIR=$work
for target in fuzz_tagreader fuzz_tagtext fuzz_decoder fuzz_bufferedfile; do
  mkdir -p "$work/$target"
  from=("$seeds")
  [[ $target == fuzz_bufferedfile ]] && from=()  # its input is operations, not a file
  echo "fuzz: $target for ${seconds} s on $jobs processes" >&2
  # One allocation of over 512 MB (a tag inflated whole) fails at once. The
  # whole process may hold more: the sanitizer's quarantine (kept small) and
  # the fuzzer's own books grow with every input over a run.
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 build-fuzz/$target -fork="$jobs" -max_total_time="$seconds" \
    -timeout=10 -malloc_limit_mb=512 -rss_limit_mb=2048 -ignore_timeouts=0 -ignore_ooms=0 -ignore_crashes=0 \
    -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=0 \
    "$work/$target" "${from[@]}" 2>"$work/$target.log" ||
    { tail -n 40 "$work/$target.log" >&2; echo "fuzz: $target failed" >&2; exit 1; }
  grep -E "^#[0-9]+: cov|INFO: fuzzed for|DONE" "$work/$target.log" | tail -n 1 >&2 || true
done
