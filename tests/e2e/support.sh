# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run the real program: a temporary folder, the
# processes they started ended on the way out (and the private bus daemon of
# start_private_bus), failures counted, and bounded waits.
set -uo pipefail
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [[ -n "${bus_pid:-}" ]] && kill "$bus_pid" 2>/dev/null
  chmod -R u+rwx "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
finish() {
  [[ $failures -eq 0 ]] && echo "all passed"
  exit $((failures > 0))
}

# Waits (bounded, 10 s) until a command succeeds.
await() {
  for _ in $(seq 500); do "$@" >/dev/null 2>&1 && return 0; sleep 0.02; done
  return 1
}
exited_with() {  # pid, expected status
  for _ in $(seq 500); do kill -0 "$1" 2>/dev/null || break; sleep 0.02; done
  if kill -0 "$1" 2>/dev/null; then fail "pid $1 did not end"; return 1; fi
  wait "$1"; local s=$?
  [[ $s -eq $2 ]] || { fail "pid $1 ended with $s, expected $2"; return 1; }
}

# A session bus of the test's own, never the user's.
start_private_bus() {
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/address" 4>"$work/bus_pid"
  bus_pid=$(cat "$work/bus_pid")
  DBUS_SESSION_BUS_ADDRESS=$(cat "$work/address")
  export DBUS_SESSION_BUS_ADDRESS
}

# Qt says a word of its own on standard error without one.
mkdir -m 700 "$work/runtime" && export XDG_RUNTIME_DIR="$work/runtime"

# A 440 Hz tone of $1 seconds at volume $2 as the MP3 $3, lame's further
# options after it; the test is skipped without sox and lame.
make_tone() {
  sox -n -r 44100 -c 2 "$work/tone.wav" synth "$1" sine 440 vol "$2" &&
    lame --quiet -b 128 "${@:4}" "$work/tone.wav" "$3" ||
    { echo "sox and lame make the fixture; skipped"; exit 0; }
}
# Waits (bounded, 10 s) for the player's window to show; its id in $win.
await_window() {
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -1)
  [[ -n "$win" ]]
}
