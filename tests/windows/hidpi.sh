#!/bin/sh
# The Windows program on a HiDPI screen under Wine: with the system's DPI at
# 192 the browser's client area is 1600 x 864 (twice 800 x 432), its text is
# drawn at twice the size, sharp (sharper than the 1x window enlarged, and
# the same text), the picture window and the error box follow; SKARVEL_SCALE
# overrides the DPI; at 288 DPI on a 1920 x 1200 screen, too small for three
# times the window, it takes two. Screenshots at 1x and 2x are left in OUT.
# usage: hidpi.sh SKARVEL.EXE COLLECTION OUT
#        (WINEPREFIX set; scripts/test-windows.sh runs it)
set -u
here="$(dirname "$(readlink -f "$0")")"
if [ "$1" != "--fit" ] && [ -z "${DISPLAY:-}" ]; then
  sh "$here/../with-display.sh" -s "-screen 0 2560x1600x24" sh "$0" "$@" || exit 1
  exec sh "$here/../with-display.sh" -s "-screen 0 1920x1200x24" sh "$0" --fit "$@"
fi
fit=""
[ "$1" = "--fit" ] && { fit=1; shift; }
exe="$1"; collection="$2"; out="$3"
work="$(mktemp -d)"
pid=""
set_dpi() {  # the system's DPI for the next start of Wine
  wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null 2>&1
  wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
}
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  set_dpi 96
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"
mkdir -p "$out"
mkdir "$work/c"
cp -R "$collection/." "$work/c/"
cp "$exe" "$work/c/skarvel.exe"
cd "$work/c"
title="Bandomasis rinkinys"

# start WIDTH HEIGHT [ENV...]: starts the program, waits for its window and
# checks that its client area is WIDTH x HEIGHT; sets wx, wy.
start() {
  w=$1; h=$2; shift 2
  env "$@" wine ./skarvel.exe > "$work/out.log" 2>&1 &
  pid=$!
  wait_for 60 xdotool search --onlyvisible --name "$title" || fail "the browser window did not appear ($*)"
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "$title" | head -n 1)")"
  border=$(((WIDTH - w) / 2))
  [ "$border" -ge 0 ] && [ $((WIDTH - 2 * border)) = "$w" ] && [ $((HEIGHT - border - h)) -ge 0 ] ||
    fail "the browser window is ${WIDTH}x${HEIGHT} with its frame, not ${w}x${h} inside ($*)"
  wx=$((X + border)); wy=$((Y + HEIGHT - h - border))
  echo "hidpi: ${w}x${h} inside a ${WIDTH}x${HEIGHT} window ($*)"
}
stop() {
  kill "$pid"; wait "$pid" 2>/dev/null; pid=""
  wait_for 10 sh -c "! xdotool search --onlyvisible --name '$title'" || fail "the browser window stays"
}
# How much fine detail a picture has: how far it is from itself halved and
# enlarged again (0 for a picture enlarged from one of half the size).
detail() {
  convert "$1" -filter Box -resize 50% -filter Triangle -resize 200% "$1.round.png"
  compare -metric MAE "$1" "$1.round.png" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'
}
mae() { compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }

if [ -n "$fit" ]; then
  set_dpi 288
  start 1600 864
  stop
  echo "PASS (fit)"
  exit 0
fi

# The list and the details (text over pictures) at 1x: 10,140 to 790,330.
set_dpi 96
start 800 432
import -window root -crop "800x432+$wx+$wy" +repage "$out/windows-1x.png" 2>/dev/null
click_at 118 171
sleep 1
import -window root -crop "800x432+$wx+$wy" +repage "$out/windows-1x-entry.png" 2>/dev/null
click_at 118 261
wait_for 10 xdotool search --onlyvisible --name "^SKARVEL$" || fail "no error box for the missing screenshot at 1x"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "^SKARVEL$" | head -n 1)")"
box_1x=$WIDTH
xdotool key Return
stop

set_dpi 192
start 1600 864
import -window root -crop "1600x864+$wx+$wy" +repage "$out/windows-2x.png" 2>/dev/null
# Clicks in the 2x window land at twice the place.
xdotool mousemove $((wx + 236)) $((wy + 342)); sleep 0.2; xdotool click 1; sleep 1.5
import -window root -crop "1600x864+$wx+$wy" +repage "$out/windows-2x-entry.png" 2>/dev/null
# The entry's details, text on white: 465,195 to 790,345. Sharp is much
# more fine detail than the 1x text enlarged smoothly (as Windows stretches
# a program that is not aware of the DPI), not the 1x pixels doubled, and
# the same text when reduced again.
convert "$out/windows-1x-entry.png" -crop 325x150+465+195 +repage "$work/text-1x.png"
convert "$out/windows-2x-entry.png" -crop 650x300+930+390 +repage "$work/text-2x.png"
convert "$work/text-1x.png" -filter Triangle -resize 200% "$work/text-1x-enlarged.png"
convert "$work/text-1x.png" -filter Point -resize 200% "$work/text-1x-doubled.png"
convert "$work/text-2x.png" -filter Box -resize 50% "$work/text-2x-reduced.png"
sharp=$(detail "$work/text-2x.png"); blurred=$(detail "$work/text-1x-enlarged.png")
doubled=$(mae "$work/text-2x.png" "$work/text-1x-doubled.png")
same=$(mae "$work/text-1x.png" "$work/text-2x-reduced.png")
echo "hidpi: fine detail of the 2x text $sharp, of the 1x text enlarged $blurred; 2x against the 1x pixels doubled: $doubled; 2x reduced against 1x: $same"
awk -v s="$sharp" -v b="$blurred" 'BEGIN { exit !(s > 1.5 * b) }' || fail "the 2x text is not sharper than the 1x text enlarged"
awk -v d="$doubled" 'BEGIN { exit !(d != "" && d > 0.01) }' || fail "the 2x text is the 1x text's pixels doubled"
awk -v m="$same" 'BEGIN { exit !(m != "" && m < 0.06) }' || fail "the 2x window does not show what the 1x one shows ($same)"

# The picture window follows: the 640 x 480 big picture at 1280 x 960.
xdotool mousemove $((wx + 600)) $((wy + 500)); sleep 0.2; xdotool click 1
wait_for 10 xdotool search --onlyvisible --name "^pic$" || fail "the picture window did not appear"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "^pic$" | head -n 1)")"
[ $((WIDTH - 2 * ((WIDTH - 1280) / 2))) = 1280 ] && [ "$HEIGHT" -gt 960 ] || fail "the picture window is ${WIDTH}x${HEIGHT} with its frame at 2x"
import -window root "$out/windows-2x-picture.png" 2>/dev/null
xdotool key Escape
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^pic$"' || fail "Escape did not hide the picture window"
# The error box follows: about twice as wide as at 1x (its frame is not).
xdotool mousemove $((wx + 236)) $((wy + 522)); sleep 0.2; xdotool click 1
wait_for 10 xdotool search --onlyvisible --name "^SKARVEL$" || fail "no error box for the missing screenshot at 2x"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "^SKARVEL$" | head -n 1)")"
box_2x=$WIDTH
import -window root "$out/windows-2x-error.png" 2>/dev/null
xdotool key Return
stop

# SKARVEL_SCALE overrides the DPI.
start 800 432 SKARVEL_SCALE=1
stop
echo "hidpi: the error box is $box_1x wide at 1x, $box_2x at 2x"
[ "$box_2x" -gt $((2 * box_1x - 40)) ] && [ "$box_2x" -lt $((2 * box_1x + 40)) ] ||
  fail "the error box is $box_1x wide at 1x, $box_2x at 2x"
start 2400 1296 SKARVEL_SCALE=3
stop
echo "PASS"
