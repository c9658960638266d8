#!/bin/sh
# Without a display the program says so and ends at once, whatever SDL could
# fall back on: nothing unset, an X display that is not there, and SDL
# asked for its offscreen driver.
# usage: no_display.sh SKARVEL COLLECTION
set -u
program="$1"; collection="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cp -R "$collection/." "$work/"
cp "$program" "$work/skarvel"
cd "$work"
run() {  # label, env arguments...
  label="$1"; shift
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" "$@" timeout 5 "$work/skarvel" > out.txt 2> err.txt &
  pid=$!
  wait "$pid"; status=$?
  [ "$status" != 124 ] || fail "$label: still running after 5 seconds"
  [ "$status" != 0 ] || fail "$label: exit status 0"
  grep -q '^skarvel: cannot open the display (.*)$' err.txt || fail "$label: stderr was: $(cat err.txt)"
  # Nothing it started outlives it (the folder's name is this run's own).
  pgrep -f "$work/skarvel" > /dev/null 2>&1 && fail "$label: a process is left: $(pgrep -a -f "$work/skarvel")"
  echo "$label: exit $status, $(grep '^skarvel:' err.txt)"
}
run "no display"
run "dead X display" DISPLAY=:99.7
run "offscreen asked for" SDL_VIDEODRIVER=offscreen
echo PASS
