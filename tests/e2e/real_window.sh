#!/bin/sh
# End to end in a real window: starts the program on a virtual display in a
# copy of the scenario collection, moves and clicks the real pointer with
# xdotool, and checks the screen, the picture window and what was opened.
# usage: real_window.sh SKARVEL COLLECTION   (run on a display: tests/with-display.sh)
set -u
program="$1"; collection="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"; 
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/lib.sh"

cp -R "$collection/." "$work/"
cp "$program" "$work/skarvel"
# The desktop opener is replaced by a stub that records what it was asked to open.
make_stub_opener "$work/stubs" "$work/opened.log"
# The install target writes where it ran.
printf '#!/bin/sh\npwd > "%s/installed.log"\n' "$work" > "$work/setup/one.sh"
chmod +x "$work/setup/one.sh"

cd "$work"
PATH="$work/stubs:$PATH" ./skarvel > "$work/skarvel.log" 2>&1 &
pid=$!

wait_for 30 xdotool search --name "Bandomasis rinkinys" || fail "the browser window did not appear"
win=$(xdotool search --name "Bandomasis rinkinys" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X; wy=$Y
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 432 ] || fail "browser window is ${WIDTH}x${HEIGHT}, not 800x432"

# Pointing at DEMO lights it (the lit picture of this collection is red).
lights_under_pointer DEMO 250 110 250 110

# A slot shows its entry: the screenshot of this entry is green.
click_at 118 171
screenshot_green() {
  case "$(pixel 300 250)" in [5-7][0-9],1[4-7][0-9],[5-7][0-9]) return 0 ;; *) return 1 ;; esac
}
wait_for 5 screenshot_green || fail "entry screenshot not shown: $(pixel 300 250)"

# Before the picture window covers them: the developer link goes to the desktop opener; the action button starts the installer.
click_at 560 228
click_at 716 414
wait_for 5 test -s "$work/opened.log" || fail "the developer link was not opened"
grep -qx "http://dev.example.org/" "$work/opened.log" || fail "opened: $(cat "$work/opened.log")"
wait_for 5 test -s "$work/installed.log" || fail "the installer did not run"
[ "$(cat "$work/installed.log")" = "$work" ] || fail "installer ran in $(cat "$work/installed.log")"

# The screenshot opens the picture window at the size of the big picture.
click_at 300 250
wait_for 5 xdotool search --name "^pic$" || fail "the picture window did not appear"
pwin=$(xdotool search --name "^pic$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$pwin")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "picture window is ${WIDTH}x${HEIGHT}, not 640x480"

kill "$pid"; wait "$pid" 2>/dev/null; pid=""
echo "PASS"
