#!/bin/sh
# Runs a command on a virtual display of its own: Xvfb picks a free display
# number itself (-displayfd), so tests running side by side never share or
# race for one (xvfb-run -a can hand two tests the same number). -noreset:
# Xvfb otherwise resets whenever its last client leaves (a test ends one
# program before starting the next) and turns connections away meanwhile.
#   with-display.sh [-s "XVFB OPTIONS"] COMMAND [ARG...]
set -u
options="-screen 0 1024x768x24"
if [ "${1:-}" = "-s" ]; then options="$2"; shift 2; fi
dir="$(mktemp -d)"
mkfifo "$dir/fd"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp -noreset $options 3>"$dir/fd" 2>"$dir/log" &
xvfb=$!
number="$(head -n 1 "$dir/fd")"
if [ -z "$number" ]; then
  echo "with-display.sh: Xvfb did not start: $(cat "$dir/log")" >&2
  rm -rf "$dir"
  exit 1
fi
# The command's display is this one: a Wayland session the tests were
# started from is not (the program takes Wayland first where it is named).
env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET DISPLAY=":$number" "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$dir"
exit "$status"
