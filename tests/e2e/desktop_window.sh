#!/bin/sh
# The program on a desktop: a window manager (openbox) on a large virtual
# screen, the real keyboard and pointer through xdotool. Covers what only a
# real desktop shows: the keys, the picture window's focus and place in the
# stack, and the window on a HiDPI screen (twice the pixels, sharp text).
# usage: desktop_window.sh SKARVEL COLLECTION   (on a virtual display of 1920 x 1200)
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
. "$(dirname "$(readlink -f "$0")")/lib.sh"

# Clicking a window gives it the keyboard but leaves it where it is in the
# stack, so that only the program can raise its windows here; no key
# bindings, so Alt+F4 reaches the program.
cat > "$work/rc.xml" <<'EOF'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <mouse><context name="Client">
    <mousebind button="Left" action="Press"><action name="Focus"/></mousebind>
  </context></mouse>
</openbox_config>
EOF
openbox --config-file "$work/rc.xml" > "$work/openbox.log" 2>&1 &
others="$others $!"
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 30 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"

# Every category's first entry installs something of its own; each installer
# and the stub desktop opener write what was started to one log.
mkdir "$work/collection"
cp -R "$collection/." "$work/collection/"
cd "$work/collection"
log="$work/opened.log"
: > "$log"
make_stub_opener "$work/stubs" "$log"
for name in one three four seven shareware software; do
  printf '#!/bin/sh\necho %s >> "%s"\n' "$name" "$log" > "setup/$name.sh"
  chmod +x "setup/$name.sh"
done
printf '#!/bin/sh\necho patch >> "%s"\n' "$log" > setup/patch.exe
chmod +x setup/patch.exe
mkdir -p video && : > video/film.webm
for category in shareware software; do
  sed -i "/^\[file1\]/a install=setup\\\\$category.sh" "data/$category.ini"
done
# The games' seventh slot gets an entry, so that End shows something that installs.
printf '\r\n[file7]\r\npavadinimas=Septintas\r\ninstall=setup\\seven.sh\r\n' >> data/zaidimai.ini
cp "$program" ./skarvel

# The client area's place and size (xdotool's own geometry is off by the
# frame under a window manager that reparents).
geometry() {  # window: sets X Y WIDTH HEIGHT
  eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/X=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/Y=\1/p; s/^ *Width: *\([0-9]*\)/WIDTH=\1/p; s/^ *Height: *\([0-9]*\)/HEIGHT=\1/p')"
}

start() {  # window title, then environment settings
  title="$1"; shift
  env PATH="$work/stubs:$PATH" "$@" ./skarvel > "$work/skarvel.log" 2>&1 &
  pid=$!
  wait_for 30 xdotool search --onlyvisible --name "$title" || fail "the browser window did not appear"
  win=$(xdotool search --onlyvisible --name "$title" | head -n 1)
  wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $win ]" || fail "the browser did not get the keyboard"
  geometry "$win"
  wx=$X; wy=$Y; ww=$WIDTH; wh=$HEIGHT
}
stop() { kill "$pid"; wait "$pid" 2>/dev/null; pid=""; }

lines() { wc -l < "$log"; }
grew() { [ "$(lines)" -gt "$1" ]; }
press() { for k in $1; do xdotool key "$k"; sleep 0.15; done; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
picture_window() { xdotool search --onlyvisible --name '^pic$' 2>/dev/null | head -n 1; }
no_picture_window() { [ -z "$(picture_window)" ]; }

start "Bandomasis rinkinys"
[ "$ww" = 800 ] && [ "$wh" = 432 ] || fail "browser window is ${ww}x${wh}, not 800x432"

# Keys, each as a click on the control it stands for would act; Enter
# presses the action button at once. What was started tells where the keys
# led: the first entry of each category installs that category's program.
#   keys                      started     what is tried
while IFS='|' read -r keys expected what; do
  [ -z "$keys" ] && continue
  before=$(lines)
  press "$keys"
  wait_for 5 grew "$before" || fail "$what ($keys): nothing was started"
  got=$(tail -n 1 "$log")
  case "$got" in *"$expected") ;; *) fail "$what ($keys): started $got, not $expected" ;; esac
done <<'EOF'
Down Return|one|Down with no entry shown: the first visible slot; Enter
Down Down Return|three|Down: the next visible slots
Up Up Return|one|Up: the previous ones
alt+3 Down Return|patch|Alt+3: the third category
Right Down Return|software|Right: the next category
Left Left Down Return|shareware|Left: the previous category
alt+1 End Return|seven|End: the last visible slot
EOF

# Space presses the action button when let go, not before.
press "alt+5 Down"
before=$(lines)
xdotool keydown space; sleep 0.6
grew "$before" && fail "Space acted before it was let go"
xdotool keyup space
wait_for 5 grew "$before" || fail "letting Space go did not press the action button"
case "$(tail -n 1 "$log")" in *video/film.webm) ;; *) fail "Space started $(tail -n 1 "$log")" ;; esac

# An entry whose screenshot cannot be loaded (the fourth): the error box
# says so; once it is closed, the action button installs that entry, not
# the one shown before.
press "alt+1 Home"
press "Down Down Down"
wait_for 5 xdotool search --onlyvisible --name '^SKARVEL$' || fail "no error box for the missing screenshot"
box=$(xdotool search --onlyvisible --name '^SKARVEL$' | head -n 1)
wait_for 5 active_is "$box" || fail "the error box does not have the keyboard"
press Escape
wait_for 5 sh -c "! xdotool search --onlyvisible --name '^SKARVEL$'" || fail "Escape did not close the error box"
before=$(lines)
press Return
wait_for 5 grew "$before" || fail "the action button started nothing after the error box"
[ "$(tail -n 1 "$log")" = four ] || fail "after a screenshot that failed, the action button started $(tail -n 1 "$log"), not four"

# The picture window takes the keyboard when shown; Escape and Alt+F4 close
# it alone and the browser has the keyboard again.
press Home
for close_key in Escape alt+F4; do
  click_at 300 250
  wait_for 5 sh -c '[ -n "$(xdotool search --onlyvisible --name "^pic$")" ]' || fail "the picture window did not appear"
  pwin=$(picture_window)
  wait_for 5 active_is "$pwin" || fail "the picture window did not take the keyboard"
  press "$close_key"
  wait_for 5 no_picture_window || fail "$close_key did not close the picture window"
  kill -0 "$pid" 2>/dev/null || fail "$close_key in the picture window ended the program"
  wait_for 5 active_is "$win" || fail "the browser did not get the keyboard back after $close_key"
  before=$(lines)
  press Return
  wait_for 5 grew "$before" || fail "after $close_key the keys do not reach the browser"
done

# Shown again with a picture of another size, the picture window stays where
# it is on the screen and in the stack: under a window that covers it.
click_at 300 250
wait_for 5 sh -c '[ -n "$(xdotool search --onlyvisible --name "^pic$")" ]' || fail "the picture window did not appear"
pwin=$(picture_window)
xdotool windowmove "$pwin" 1240 20
sleep 0.5
geometry "$pwin"
px=$X; py=$Y
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "picture window is ${WIDTH}x${HEIGHT}, not 640x480"
xlogo -geometry 300x200+1300+80 > /dev/null 2>&1 &
others="$others $!"
wait_for 5 xdotool search --onlyvisible --class xlogo || fail "xlogo did not appear"
cover=$(xdotool search --onlyvisible --class xlogo | head -n 1)
xdotool windowfocus "$win"
wait_for 5 active_is "$win" || fail "the browser did not take the keyboard back"
press Down
click_at 300 250
resized() { geometry "$pwin"; [ "$WIDTH" = 300 ] && [ "$HEIGHT" = 200 ]; }
wait_for 5 resized || fail "picture window is ${WIDTH}x${HEIGHT}, not 300x200"
sleep 0.5
geometry "$pwin"
[ "$X,$Y" = "$px,$py" ] || fail "the picture window moved from $px,$py to $X,$Y"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
order() { i=0; for w in $stacking; do [ "$((w))" = "$1" ] && echo $i; i=$((i + 1)); done; }
[ "$(order "$pwin")" -lt "$(order "$cover")" ] || fail "the picture window was brought to the front: $stacking"
stop

# Sharp text: the action button's caption, at 1x and at 2x.
crop() {  # x y w h (client units) scale file
  import -window root -crop "$(($3 * $5))x$(($4 * $5))+$((wx + $1 * $5))+$((wy + $2 * $5))" +repage "$6"
}
start "Bandomasis rinkinys" SKARVEL_SCALE=1
crop 670 406 92 17 1 "$work/text1.png"
stop

# A HiDPI screen: 192 dpi in the X resources (as desktops set it) is twice
# the scale; SKARVEL_SCALE still has the last word.
echo "Xft.dpi: 192" | xrdb -merge
start "Bandomasis rinkinys" SKARVEL_SCALE=1
[ "$ww" = 800 ] && [ "$wh" = 432 ] || fail "with SKARVEL_SCALE=1 the window is ${ww}x${wh}"
stop
start "Bandomasis rinkinys"
[ "$ww" = 1600 ] && [ "$wh" = 864 ] || fail "at 192 dpi the window is ${ww}x${wh}, not 1600x864"
crop 670 406 92 17 2 "$work/text2.png"
# The pointer finds the controls at their places, twice as far in.
lights_under_pointer DEMO 500 220 500 220
click_at 236 342
screenshot_green() {
  case "$(pixel 600 500)" in [5-7][0-9],1[4-7][0-9],[5-7][0-9]) return 0 ;; *) return 1 ;; esac
}
wait_for 5 screenshot_green || fail "at 2x a slot click did not show the entry: $(pixel 600 500)"
# The picture window is twice its picture's size as well.
click_at 600 500
wait_for 5 sh -c '[ -n "$(xdotool search --onlyvisible --name "^pic$")" ]' || fail "no picture window at 2x"
geometry "$(picture_window)"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 960 ] || fail "at 2x the picture window is ${WIDTH}x${HEIGHT}, not 1280x960"
stop
xrdb -remove

# Text drawn at 2x has sharper edges than the 1x text enlarged, smoothly
# (bilinear) or in blocks: fewer pixels between ink and background, for as
# much ink.
convert "$work/text1.png" -filter Triangle -resize 200% "$work/text1x2.png"
convert "$work/text1.png" -filter Point -resize 200% "$work/blocks.png"
blur() {  # pixels between ink and the button's face, per 100 pixels of ink
  convert "$1" -colorspace gray -depth 8 txt:- |
    awk -F'[(,)]' 'NR > 1 { v = $3 + 0; if (v < 52) ink++; else if (v < 156) mid++ }
                   END { if (ink == 0) print -1; else printf "%d\n", 100 * mid / ink }'
}
sharp=$(blur "$work/text2.png"); soft=$(blur "$work/text1x2.png"); blocks=$(blur "$work/blocks.png")
echo "text edges, mid-tone pixels per 100 ink pixels: $sharp at 2x, $soft at 1x enlarged smoothly, $blocks in blocks"
[ "$sharp" -ge 0 ] && [ "$soft" -ge 0 ] || fail "no text in the button"
[ "$sharp" -lt $((soft * 3 / 4)) ] || fail "2x text is not sharper than 1x text enlarged smoothly"
[ "$sharp" -lt $((blocks * 3 / 4)) ] || fail "2x text is no sharper than 1x text blown up in blocks"

grep -qi -E 'sanitizer' "$work/skarvel.log" && fail "the program wrote: $(cat "$work/skarvel.log")"
echo "PASS"
