#!/bin/sh
# A work area smaller than the browser and than a big picture with its
# frame, under an X11 window manager (openbox): a small screen, or panels
# (openbox's margins) taking most of a large one.
# - The browser keeps its size (800 x 432) and, too large to be centred,
#   starts at the work area's top-left corner, its title bar in reach.
# - A 640 x 480 picture opens the picture window fitted inside the work
#   area, frame and all.
# - Put at the work area's corner, the open window takes a 3000 x 2000
#   picture fitted to the work area with its frame, and is not moved;
#   clicked again, it stays as it is.
# - A work area smaller than the frame itself (10 x 10): the picture is
#   what the work area less the frame leaves, at least a pixel.
# usage: x11_small_area.sh SKARVEL COLLECTION [OPENBOX_XML]
set -u
program="$1"; collection="$2"; settings="${3:-}"
work="$(mktemp -d)"
pid=""; others=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  for p in $others; do kill "$p" 2>/dev/null; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
here="$(dirname "$(readlink -f "$0")")"
. "$here/../e2e/lib.sh"
. "$here/openbox.sh"
start_openbox "$settings"
set -- $(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
ax=$1; ay=$2; aw=$3; ah=$4
echo "work area ${aw}x${ah} at $ax,$ay"

mkdir "$work/collection"
cp -R "$collection/." "$work/collection/"
cd "$work/collection"
convert -size 1500x2000 xc:'#d02020' -size 1500x2000 xc:'#2020d0' +append big/huge.jpg
sed -i 's/^pic_big=big\\zaidimai1\.jpg/pic_big=big\\huge.jpg/' data/zaidimai.ini
cp "$program" ./skarvel
./skarvel > "$work/skarvel.log" 2>&1 &
pid=$!

geometry() {  # window: sets X Y WIDTH HEIGHT of its client area, and its frame's LEFT RIGHT TOP BOTTOM
  eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/X=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/Y=\1/p; s/^ *Width: *\([0-9]*\)/WIDTH=\1/p; s/^ *Height: *\([0-9]*\)/HEIGHT=\1/p')"
  set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  LEFT=${1:-0}; RIGHT=${2:-0}; TOP=${3:-0}; BOTTOM=${4:-0}
}
title="^Skarvel rinkinys"
wait_for 30 xdotool search --onlyvisible --name "$title" || fail "the browser window did not appear"
win=$(xdotool search --onlyvisible --name "$title" | head -n 1)
sleep 0.5
geometry "$win"
wx=$X; wy=$Y
echo "browser ${WIDTH}x${HEIGHT} at $X,$Y, its frame's corner at $((X - LEFT)),$((Y - TOP))"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 432 ] || fail "the browser is ${WIDTH}x${HEIGHT}"
# A work area smaller than a title bar is no place for a window: the window
# manager puts the browser where it will.
tiny=""; [ "$ah" -lt 40 ] && tiny=1
[ -n "$tiny" ] || [ "$((X - LEFT)),$((Y - TOP))" = "$ax,$ay" ] ||
  fail "the browser's frame starts at $((X - LEFT)),$((Y - TOP)), not at the work area's corner $ax,$ay"

picture_window() { xdotool search --onlyvisible --name '^pic$' 2>/dev/null | head -n 1; }
inside() {  # the picture window with its frame lies in the work area
  [ "$((X - LEFT))" -ge "$ax" ] && [ "$((Y - TOP))" -ge "$ay" ] &&
    [ "$((X + WIDTH + RIGHT))" -le "$((ax + aw))" ] && [ "$((Y + HEIGHT + BOTTOM))" -le "$((ay + ah))" ]
}
# The second entry's picture (640 x 480) opens the picture window.
click_at 118 205
click_at 250 200
wait_for 5 sh -c '[ -n "$(xdotool search --onlyvisible --name "^pic$")" ]' || fail "the picture window did not appear"
pwin=$(picture_window)
sleep 1
geometry "$pwin"
echo "the 640 x 480 picture: ${WIDTH}x${HEIGHT} at $X,$Y, frame left $LEFT right $RIGHT top $TOP bottom $BOTTOM"
if [ -n "$tiny" ]; then
  # The picture as large as the work area less the frame leaves, at least a pixel.
  [ "$WIDTH" -le "$(( aw - LEFT - RIGHT > 1 ? aw - LEFT - RIGHT : 1 ))" ] &&
    [ "$HEIGHT" -le "$(( ah - TOP - BOTTOM > 1 ? ah - TOP - BOTTOM : 1 ))" ] ||
    fail "the picture window is ${WIDTH}x${HEIGHT} in a work area of ${aw}x${ah}"
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  grep -qi -E 'error|sanitizer' "$work/skarvel.log" && fail "the program wrote: $(cat "$work/skarvel.log")"
  echo "PASS"
  exit 0
fi
inside || fail "the picture window with its frame is not inside the work area"
# Put at the work area's corner, the open window takes the big picture in
# place; the browser, brought back on top, is clicked.
xdotool windowmove "$pwin" "$ax" "$ay"
xdotool windowactivate "$win" 2>/dev/null
sleep 0.5
geometry "$pwin"
px=$X; py=$Y; pw=$WIDTH; ph=$HEIGHT
click_at 118 175
click_at 250 200
changed() { geometry "$pwin"; [ "${WIDTH}x$HEIGHT" != "${pw}x$ph" ]; }
wait_for 5 changed || fail "the big picture did not come"
sleep 0.5
geometry "$pwin"
echo "the 3000 x 2000 picture: ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$X,$Y" = "$px,$py" ] || fail "the open picture window moved from $px,$py to $X,$Y"
inside || fail "the picture window with the big picture is not inside the work area"
# Fitted, not shrunk further: 3:2 held to the tighter side.
[ "$WIDTH" -ge $((aw - LEFT - RIGHT - 2)) ] || [ "$HEIGHT" -ge $((ah - TOP - BOTTOM - 2)) ] ||
  fail "the big picture was shrunk more than the work area asks: ${WIDTH}x${HEIGHT}"
xdotool windowactivate "$pwin" 2>/dev/null
sleep 0.5
qx=$wx; qy=$wy; wx=$X; wy=$Y
is_reddish "$(pixel 2 $((HEIGHT / 2)))" || fail "the picture's left edge is $(pixel 2 $((HEIGHT / 2)))"
wx=$qx; wy=$qy
xdotool windowactivate "$win" 2>/dev/null
sleep 0.5
px=$X; py=$Y; pw=$WIDTH; ph=$HEIGHT
click_at 250 200
sleep 1
geometry "$pwin"
[ "$X,$Y ${WIDTH}x$HEIGHT" = "$px,$py ${pw}x$ph" ] ||
  fail "clicked again, the picture window went from ${pw}x$ph at $px,$py to ${WIDTH}x$HEIGHT at $X,$Y"
echo "clicked again: reloaded in place"

kill -0 "$pid" 2>/dev/null || fail "the program ended"
grep -qi -E 'error|sanitizer' "$work/skarvel.log" && fail "the program wrote: $(cat "$work/skarvel.log")"
echo "PASS"
