#!/bin/sh
# The sample collection in a real window, laid out as it ships (the program
# beside its catalogue): a category button, a slot, the screenshot and the
# action button, used with the real pointer. A stub desktop opener records
# what the program and the sample installer asked to open.
# usage: sample_window.sh SKARVEL SAMPLE_COLLECTION   (run on a display: tests/with-display.sh)
set -u
program="$1"; collection="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/lib.sh"

mkdir "$work/disc"
cp -R "$collection/." "$work/disc/"
cp "$program" "$work/disc/skarvel"
make_stub_opener "$work/stubs" "$work/opened.log"
cd "$work/disc"
PATH="$work/stubs:$PATH" ./skarvel > "$work/skarvel.log" 2>&1 &
pid=$!

wait_for 30 xdotool search --onlyvisible --class SKARVEL || fail "the browser window did not appear"
win=$(xdotool search --onlyvisible --class SKARVEL | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X; wy=$Y
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 432 ] || fail "browser window is ${WIDTH}x${HEIGHT}, not 800x432"
xprop -id "$win" WM_CLASS | grep -q '"SKARVEL"' || fail "window class: $(xprop -id "$win" WM_CLASS)"

# PATCH lights up red under the pointer and goes back over the background.
lights_under_pointer PATCH 510 104 470 104

# VIDEO switches the action button to "RODYTI"; DEMO back to the games.
click_at 740 115
click_at 280 115
# The first slot shows its entry: the screenshot area is no longer the plain panel.
before=$(pixel 350 300)
click_at 118 171
screenshot_shown() { [ "$(pixel 350 300)" != "$before" ]; }
wait_for 5 screenshot_shown || fail "the entry's screenshot did not appear ($before)"

# The action button runs the sample installer, which hands its readme to the desktop.
click_at 716 414
wait_for 5 grep -q 'readme-zaidimai1.txt$' "$work/opened.log" || fail "installer did not open its readme: $(cat "$work/opened.log" 2>/dev/null)"

# The screenshot opens the picture window at the big picture's size.
click_at 350 270
wait_for 5 xdotool search --onlyvisible --name "^pic$" || fail "the picture window did not appear"
pwin=$(xdotool search --onlyvisible --name "^pic$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$pwin")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "picture window is ${WIDTH}x${HEIGHT}, not 640x480"

kill "$pid"; wait "$pid" 2>/dev/null; pid=""
grep -qi -E 'error|sanitizer' "$work/skarvel.log" && fail "the program wrote: $(cat "$work/skarvel.log")"
echo "PASS"
