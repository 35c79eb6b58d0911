#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the player (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
[[ -f build/CMakeCache.txt ]] || cmake --preset default >/dev/null
cmake --build --preset default
exec build/mp3player "$@"
