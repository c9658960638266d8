#!/bin/sh
# The left button held down and the pointer taken out of the browser window
# before it is let go, under an X11 window manager (openbox):
# - from a lit category button: nothing is selected, and the button stays
#   lit (no move over a neighbour or the background has come), until the
#   pointer comes back over the background; brought back over the button
#   and let go there, it is a click;
# - a drag over the background on its way out puts the button out, as any
#   move over the background does;
# - from the screenshot: the picture window does not open;
# - from the action button: drawn pressed while the pointer is over it, not
#   pressed once it leaves, and nothing is opened; a click opens.
# And a click on the browser while the picture window has the focus is a
# click, not only the focus changing.
# usage: x11_drag.sh SKARVEL COLLECTION   (on a virtual display of 1024 x 768)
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
here="$(dirname "$(readlink -f "$0")")"
. "$here/../e2e/lib.sh"
. "$here/openbox.sh"
start_openbox

mkdir "$work/collection"
cp -R "$collection/." "$work/collection/"
cd "$work/collection"
cp "$program" ./skarvel
make_stub_opener "$work/bin" "$work/opened.log"
PATH="$work/bin:$PATH" ./skarvel > "$work/skarvel.log" 2>&1 &
pid=$!
title="^Skarvel rinkinys"
wait_for 30 xdotool search --onlyvisible --name "$title" || fail "the browser window did not appear"
win=$(xdotool search --onlyvisible --name "$title" | head -n 1)
eval "$(xwininfo -id "$win" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/wx=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/wy=\1/p')"
sleep 0.5

crop() {  # file, client x, y, width, height
  import -window root -crop "$4x$5+$((wx + $2))+$((wy + $3))" +repage "$1" 2>/dev/null
}
same_as() {  # file, client x, y, width, height: the screen there shows what the file holds
  crop "$work/now.png" "$2" "$3" "$4" "$5"
  [ "$(compare -metric AE "$1" "$work/now.png" null: 2>&1)" = 0 ]
}
to() { xdotool mousemove "$((wx + $1))" "$((wy + $2))"; sleep 0.3; }
header="270 0 530 100"
crop "$work/header.png" $header

# ---- from a lit category button, out and let go ---------------------------
to 510 104
wait_for 5 lit_at 470 104 || fail "PATCH is not lit under the pointer: $(pixel 470 104)"
for out in "510 -80" "-60 104" "510 560" "900 104"; do
  xdotool mousedown 1; sleep 0.2
  to ${out% *} ${out#* }
  sleep 0.3
  xdotool mouseup 1; sleep 0.7
  kill -0 "$pid" 2>/dev/null || fail "the program ended after a drag out towards $out"
  lit_at 470 104 || fail "PATCH went out when dragged out towards $out: $(pixel 470 104)"
  same_as "$work/header.png" $header || fail "a drag from PATCH out towards $out selected the category"
  to 510 104
done
[ ! -s "$work/opened.log" ] || fail "a drag opened $(cat "$work/opened.log")"
echo "dragged out of PATCH (up, left, down, right) and let go: nothing selected, PATCH stays lit"
to 400 60
wait_for 5 unlit_at 470 104 || fail "PATCH stays lit over the background after the drags: $(pixel 470 104)"
# Out over the background: it goes out on the way.
to 510 104
wait_for 5 lit_at 470 104 || fail "PATCH is not lit under the pointer again"
xdotool mousedown 1; sleep 0.2
to 400 60
wait_for 5 unlit_at 470 104 || fail "PATCH stays lit when dragged over the background: $(pixel 470 104)"
to 400 -80
xdotool mouseup 1; sleep 0.7
unlit_at 470 104 || fail "PATCH lit again after the drag over the background"
same_as "$work/header.png" $header || fail "a drag from PATCH over the background selected the category"
echo "dragged over the background and out: PATCH goes out on the way"
# Out and back over the button, let go there: a click.
to 510 104
xdotool mousedown 1; sleep 0.2
to 510 -80
to 510 104
xdotool mouseup 1
changed() { ! same_as "$work/header.png" $header; }
wait_for 5 changed || fail "a press on PATCH let go over it, after a trip outside, selected nothing"
echo "out and back, let go over PATCH: selected"

# ---- from the screenshot ---------------------------------------------------
click_at 118 175
picture_shown() { [ -n "$(xdotool search --onlyvisible --name '^pic$' 2>/dev/null)" ]; }
for out in "300 -80" "900 250"; do
  to 300 250
  xdotool mousedown 1; sleep 0.2
  to ${out% *} ${out#* }
  xdotool mouseup 1; sleep 1
  picture_shown && fail "a drag from the screenshot out towards $out opened the picture window"
done
echo "dragged out of the screenshot and let go: no picture window"

# ---- from the action button -------------------------------------------------
to 400 60
crop "$work/button.png" 664 400 105 29
to 716 414
xdotool mousedown 1; sleep 0.5
same_as "$work/button.png" 664 400 105 29 && fail "the action button is not drawn pressed under the held button"
to 716 520
wait_for 5 same_as "$work/button.png" 664 400 105 29 || fail "the action button stays pressed with the pointer outside"
xdotool mouseup 1; sleep 1
same_as "$work/button.png" 664 400 105 29 || fail "the action button is pressed after the drag"
[ ! -s "$work/opened.log" ] || fail "a drag from the action button opened $(cat "$work/opened.log")"
to 716 414
same_as "$work/button.png" 664 400 105 29 || fail "the action button is drawn pressed under a pointer with no button held"
xdotool click 1
wait_for 5 test -s "$work/opened.log" || fail "a click on the action button opened nothing"
echo "dragged out of the action button: pressed only while over it, nothing opened; a click opens $(cat "$work/opened.log")"

# ---- a click that focuses the browser -------------------------------------
# The picture window open, and with the focus: a click on a slot of the
# browser shows that entry at once (the list's white frame moves there).
click_at 300 250
wait_for 5 sh -c '[ -n "$(xdotool search --onlyvisible --name "^pic$")" ]' || fail "the picture window did not appear"
sleep 0.5
crop "$work/slot2.png" 18 191 80 20
click_at 60 205
sleep 0.5
same_as "$work/slot2.png" 18 191 80 20 && fail "the click that focused the browser did not reach the second slot"
echo "a click on the browser while the picture window has the focus reaches the slot"

kill -0 "$pid" 2>/dev/null || fail "the program ended"
grep -qi -E 'error|sanitizer' "$work/skarvel.log" && fail "the program wrote: $(cat "$work/skarvel.log")"
echo "PASS"
