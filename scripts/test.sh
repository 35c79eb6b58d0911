#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything (installing what is missing) and runs every test, then the
# sanitizer build's tests and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
[[ -f build/CMakeCache.txt ]] || cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
[[ -f build-asan/CMakeCache.txt ]] || cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -L sanitize
scripts/fuzz.sh 20  # long enough to keep the fuzz targets building and running
