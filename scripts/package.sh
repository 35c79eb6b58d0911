#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a clean copy of the tree (its committed files
# and any uncommitted changes to them, nothing untracked), installing the
# packaging tools and the Build-Depends that are missing, and runs lintian on
# it: an error or a warning fails. The package lands in build-deb/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --package
if ! dpkg-checkbuilddeps 2>/dev/null; then  # what debian/control names beyond them
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get build-dep -y -qq --no-install-recommends ./
fi

out=build-deb
rm -rf "$out"
mkdir -p "$out/mp3player"
tree=$(git stash create)  # the working tree's tracked files, as a commit
git archive "${tree:-HEAD}" | tar -x -C "$out/mp3player"
(cd "$out/mp3player" && dpkg-buildpackage -us -uc -b -J"${JOBS:-$(nproc)}")
deb=$(ls "$out"/mp3player_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
lintian --fail-on error,warning --display-info "$deb"
echo "package: $deb"
