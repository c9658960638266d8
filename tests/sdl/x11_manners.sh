#!/bin/sh
# The program's windows under an X11 window manager (openbox), as a user
# meets them:
# - a lit category button stays lit when the pointer leaves the window, and
#   goes back when the pointer comes back over the background;
# - the browser's title bar offers close alone (openbox's allowed actions);
# - the picture window belongs to no window (no WM_TRANSIENT_FOR), so the
#   browser comes above it when clicked;
# - a picture larger than the screen is fitted so that the window with its
#   frame (_NET_FRAME_EXTENTS) fits the work area, and the open picture
#   window is not moved when it gets it.
# usage: x11_manners.sh SKARVEL COLLECTION   (on a virtual display of 1024 x 768)
set -u
program="$1"; collection="$2"
work="$(mktemp -d)"
pid=""; others=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  for p in $others; do kill "$p" 2>/dev/null; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"

. "$(dirname "$(readlink -f "$0")")/openbox.sh"
start_openbox

# The first games entry gets a big picture of 3000 x 2000: left half red,
# right half blue.
mkdir "$work/collection"
cp -R "$collection/." "$work/collection/"
cd "$work/collection"
convert -size 1500x2000 xc:'#d02020' -size 1500x2000 xc:'#2020d0' +append big/huge.jpg
sed -i 's/^pic_big=big\\zaidimai1\.jpg/pic_big=big\\huge.jpg/' data/zaidimai.ini
grep -q 'huge.jpg' data/zaidimai.ini || fail "the catalogue was not changed"
cp "$program" ./skarvel

./skarvel > "$work/skarvel.log" 2>&1 &
pid=$!
title="^Skarvel rinkinys"
wait_for 30 xdotool search --onlyvisible --name "$title" || fail "the browser window did not appear"
win=$(xdotool search --onlyvisible --name "$title" | head -n 1)
geometry() {  # window: sets X Y WIDTH HEIGHT of its client area
  eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/X=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/Y=\1/p; s/^ *Width: *\([0-9]*\)/WIDTH=\1/p; s/^ *Height: *\([0-9]*\)/HEIGHT=\1/p')"
}
geometry "$win"
wx=$X; wy=$Y
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 432 ] || fail "browser window is ${WIDTH}x${HEIGHT}"

# ---- the lit button when the pointer leaves -------------------------------
# PATCH lit, then the pointer straight out of the window above it.
xdotool mousemove "$((wx + 400))" "$((wy + 60))"
sleep 0.3
xdotool mousemove "$((wx + 510))" "$((wy + 104))"
wait_for 5 lit_at 470 104 || fail "PATCH is not lit under the pointer: $(pixel 470 104)"
for out in "510 -60" "-60 104" "510 600"; do
  xdotool mousemove "$((wx + ${out% *}))" "$((wy + ${out#* }))"
  sleep 1
  lit_at 470 104 || fail "PATCH went out when the pointer left the window towards ${out}: $(pixel 470 104)"
  xdotool mousemove "$((wx + 510))" "$((wy + 104))"
  sleep 0.3
done
echo "a lit button stays lit when the pointer leaves the window (up, left and down)"
xdotool mousemove "$((wx + 400))" "$((wy + 60))"
wait_for 5 unlit_at 470 104 || fail "PATCH stays lit over the background: $(pixel 470 104)"
# Leaving during a drag: pressed on the background, dragged out, let go outside.
xdotool mousemove "$((wx + 510))" "$((wy + 104))"
wait_for 5 lit_at 470 104 || fail "PATCH is not lit under the pointer again"
xdotool mousedown 1; xdotool mousemove "$((wx + 510))" "$((wy - 80))"; sleep 0.5; xdotool mouseup 1
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended when the pointer left during a drag"
xdotool mousemove "$((wx + 400))" "$((wy + 60))"
wait_for 5 unlit_at 470 104 || fail "PATCH stays lit over the background after the drag"
echo "over the background it goes out; a drag out of the window is harmless"

# ---- the browser's title bar ----------------------------------------------
actions=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
echo "browser: $actions"
case "$actions" in *_NET_WM_ACTION_CLOSE*) ;; *) fail "the browser cannot be closed: $actions" ;; esac
for no in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
  case "$actions" in *"_NET_WM_ACTION_$no"*) fail "the browser offers $no" ;; esac
done
# Openbox takes the minimize button away with the Motif decorations, though
# it keeps minimizing in its window menu whatever the functions say; other
# window managers read the functions: move and close only.
motif=$(xprop -id "$win" _MOTIF_WM_HINTS)
[ "${motif#*= }" = "0x3, 0x24, 0x1a, 0x0, 0x0" ] || fail "browser: $motif"
[ -n "${KEEP:-}" ] && import -window root -crop "$((WIDTH + 40))x40+$((wx - 20))+$((wy - 35))" "$work/title.png"

# ---- the picture window and the browser in the stack ----------------------
# The second entry's picture (640 x 480) at the designed place covers part
# of the browser; the browser's logo, top left, stays in sight.
picture_window() { xdotool search --onlyvisible --name '^pic$' 2>/dev/null | head -n 1; }
click_at 118 201
click_at 300 250
wait_for 5 sh -c '[ -n "$(xdotool search --onlyvisible --name "^pic$")" ]' || fail "the picture window did not appear"
pwin=$(picture_window)
xprop -id "$pwin" WM_TRANSIENT_FOR | grep -q 'not found' ||
  fail "the picture window is transient: $(xprop -id "$pwin" WM_TRANSIENT_FOR)"
xprop -id "$pwin" _NET_WM_WINDOW_TYPE | grep -q '_NET_WM_WINDOW_TYPE_NORMAL' ||
  fail "picture window type: $(xprop -id "$pwin" _NET_WM_WINDOW_TYPE)"
pactions=$(xprop -id "$pwin" _NET_WM_ALLOWED_ACTIONS)
case "$pactions" in *MAXIMIZE*|*RESIZE*) fail "the picture window offers $pactions" ;; esac
[ "$(xprop -id "$pwin" _MOTIF_WM_HINTS)" = "$motif" ] || fail "picture window: $(xprop -id "$pwin" _MOTIF_WM_HINTS)"
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
order() { i=0; for w in $(stacking); do [ "$((w))" = "$1" ] && echo $i; i=$((i + 1)); done; }
above() { [ "$(order "$1")" -gt "$(order "$2")" ]; }
wait_for 5 above "$pwin" "$win" || fail "the picture window opened below the browser: $(stacking)"
click_at 50 50
wait_for 5 above "$win" "$pwin" || fail "the browser, clicked, stays below the picture window: $(stacking)"
echo "the picture window has no owner: the browser, clicked, comes above it"

# ---- a big picture in the open picture window -----------------------------
# The picture window at the work area's top left, the browser moved to the
# lower right so that its first slot and screenshot stay in sight: the
# 3000 x 2000 picture is fitted with the frame to the work area, and the
# window takes it where it is.
xdotool windowmove "$win" 224 336
xdotool windowmove "$pwin" 0 0
sleep 0.5
geometry "$win"
wx=$X; wy=$Y
geometry "$pwin"
px=$X; py=$Y
click_at 118 175
click_at 300 250
grown() { geometry "$pwin"; [ "$WIDTH" -gt 700 ]; }
wait_for 5 grown || fail "the picture window did not take the big picture: ${WIDTH}x${HEIGHT}"
sleep 0.5
geometry "$pwin"
set -- $(xprop -id "$pwin" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
left=$1; right=$2; top=$3; bottom=$4
set -- $(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
area_w=$3; area_h=$4
echo "picture window ${WIDTH}x${HEIGHT} at $X,$Y, frame left $left right $right top $top bottom $bottom, work area ${area_w}x${area_h}"
[ "$X,$Y" = "$px,$py" ] || fail "the open picture window moved from $px,$py to $X,$Y"
[ "$((left + right + top + bottom))" -gt 0 ] || fail "openbox gave the picture window no frame"
[ "$((WIDTH + left + right))" -le "$area_w" ] && [ "$((HEIGHT + top + bottom))" -le "$area_h" ] ||
  fail "the picture window with its frame does not fit the work area"
# Fitted, not shrunk further: 3:2 held to the tighter side.
[ "$WIDTH" -ge $((area_w - left - right - 2)) ] || [ "$HEIGHT" -ge $((area_h - top - bottom - 2)) ] ||
  fail "the big picture was shrunk more than the work area asks: ${WIDTH}x${HEIGHT}"
# It shows the picture whole: red on the left, blue on the right.
shot() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'; }
left_pixel=$(shot $((X + 20)) $((Y + 20))); right_pixel=$(shot $((X + WIDTH - 20)) $((Y + 20)))
is_reddish "$left_pixel" || fail "the picture's left half is $left_pixel"
case "$right_pixel" in [0-9],*|[1-6][0-9],*) ;; *) fail "the picture's right half is $right_pixel" ;; esac
echo "the open picture window took the big picture in place, whole: $left_pixel on the left, $right_pixel on the right"

kill -0 "$pid" 2>/dev/null || fail "the program ended"
grep -qi -E 'error|sanitizer' "$work/skarvel.log" && fail "the program wrote: $(cat "$work/skarvel.log")"
echo "PASS"
