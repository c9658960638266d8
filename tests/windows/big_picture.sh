#!/bin/sh
# A big picture under Wine: the first entry's big picture is 3000 x 2000
# (left half red, right half blue) on a 1024 x 768 screen. The picture
# window, frame and all, fits the work area (here the whole screen: Wine
# manages its windows itself and has no taskbar), is shrunk no more than
# that asks, shows the picture whole, and stays where it opened (past the
# screen's right and bottom edges, as Windows leaves it).
# usage: big_picture.sh SKARVEL.EXE COLLECTION OUT
#        (WINEPREFIX set; scripts/test-windows.sh runs it)
set -u
if [ -z "${DISPLAY:-}" ]; then
  exec sh "$(dirname "$(readlink -f "$0")")/../with-display.sh" -s "-screen 0 1024x768x24" sh "$0" "$@"
fi
exe="$1"; collection="$2"; out="$3"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"
mkdir -p "$out"
mkdir "$work/c"
cp -R "$collection/." "$work/c/"
cp "$exe" "$work/c/skarvel.exe"
cd "$work/c"
convert -size 1500x2000 xc:'#d02020' -size 1500x2000 xc:'#2020d0' +append big/one.jpg
title="Bandomasis rinkinys"

wine ./skarvel.exe > "$work/out.log" 2>&1 &
pid=$!
wait_for 60 xdotool search --onlyvisible --name "$title" || fail "the browser window did not appear"
win=$(xdotool search --onlyvisible --name "$title" | head -n 1)
# Wine draws the frame itself: the client area lies centred at the bottom
# of the X window.
eval "$(xdotool getwindowgeometry --shell "$win")"
border=$(((WIDTH - 800) / 2))
wx=$((X + border)); wy=$((Y + HEIGHT - 432 - border))
sleep 1

click_at 118 171
click_at 300 250
wait_for 10 xdotool search --onlyvisible --name "^pic$" || fail "the picture window did not appear"
pwin=$(xdotool search --onlyvisible --name "^pic$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$pwin")"
first_x=$X; first_y=$Y
grown() { eval "$(xdotool getwindowgeometry --shell "$pwin")"; [ "$WIDTH" -gt 700 ]; }
wait_for 10 grown || fail "the picture window did not take the big picture: ${WIDTH}x${HEIGHT}"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$pwin")"
import -window root "$out/big-picture.png" 2>/dev/null
set -- $(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
screen_w=$1; screen_h=$2
echo "big_picture: the picture window is ${WIDTH}x${HEIGHT} with its frame at $X,$Y (first seen at $first_x,$first_y); the screen is ${screen_w}x${screen_h}"
[ "$WIDTH" -le "$screen_w" ] && [ "$HEIGHT" -le "$screen_h" ] ||
  fail "the picture window with its frame (${WIDTH}x${HEIGHT}) does not fit the work area (${screen_w}x${screen_h})"
# Fitted, not shrunk further: 3:2 into 1024 x 768 is held by the width.
[ "$WIDTH" -ge $((screen_w - 2)) ] || fail "the big picture was shrunk more than the work area asks: ${WIDTH}x${HEIGHT}"
[ "$X,$Y" = "$first_x,$first_y" ] || fail "the picture window moved from $first_x,$first_y to $X,$Y"
# Whole: red at the left edge of its client area, blue at the right.
shot() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'; }
middle=$((Y + HEIGHT / 2))
# (Windows leaves the window where it opened, past the screen's edge.)
right=$((X + WIDTH)); [ "$right" -le "$screen_w" ] || right=$screen_w
left_pixel=$(shot $((X + 12)) "$middle"); right_pixel=$(shot $((right - 12)) "$middle")
is_reddish "$left_pixel" || fail "the picture's left edge is $left_pixel"
case "$right_pixel" in [0-9],*|[1-6][0-9],*) ;; *) fail "the picture's right edge is $right_pixel" ;; esac
echo "big_picture: red ($left_pixel) at the left, blue ($right_pixel) at the right"
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/out.log")"
echo "PASS"
