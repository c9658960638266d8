#!/bin/sh
# The Windows program in a real window under Wine, on a virtual display of
# its own: it starts from a copy of the scenario collection with skarvel.exe
# beside the catalogue, shows its window at 800 x 432, shows an entry on a
# slot click, the picture window at the big picture's size (Escape hides
# it), and the error box for an entry whose screenshot is missing. With the
# Linux program given, both first windows are compared loosely: the same
# pictures, text drawn by other fonts (GDI's, not the carried ones).
# Screenshots are left in OUT.
# usage: real_window.sh SKARVEL.EXE COLLECTION [LINUX_SKARVEL] OUT
#        (WINEPREFIX set; scripts/test-windows.sh runs it)
set -u
if [ -z "${DISPLAY:-}" ]; then
  exec sh "$(dirname "$(readlink -f "$0")")/../with-display.sh" -s "-screen 0 1024x768x24" sh "$0" "$@"
fi
exe="$1"; collection="$2"; linux="${3:-}"; out="$4"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"
mkdir -p "$out"

shot() {  # file: the browser window's client area
  import -window root -crop "800x432+$wx+$wy" +repage "$1" 2>/dev/null
}

if [ -n "$linux" ]; then
  mkdir "$work/linux"
  cp -R "$collection/." "$work/linux/"
  cp "$linux" "$work/linux/skarvel"
  (cd "$work/linux" && exec ./skarvel > "$work/linux.log" 2>&1) &
  pid=$!
  wait_for 30 xdotool search --onlyvisible --name "Bandomasis rinkinys" || fail "the Linux window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "Bandomasis rinkinys" | head -n 1)")"
  wx=$X; wy=$Y
  sleep 1
  shot "$out/linux-start.png"
  kill "$pid"; wait "$pid" 2>/dev/null; pid=""
  wait_for 10 sh -c '! xdotool search --onlyvisible --name "Bandomasis rinkinys"' || fail "the Linux window stays"
fi

mkdir "$work/windows"
cp -R "$collection/." "$work/windows/"
cp "$exe" "$work/windows/skarvel.exe"
cd "$work/windows"
start=$(date +%s%N)
wine ./skarvel.exe > "$work/windows.log" 2>&1 &
pid=$!
wait_for 60 xdotool search --onlyvisible --name "Bandomasis rinkinys" || fail "the browser window did not appear"
echo "real_window: the window appeared $((($(date +%s%N) - start) / 1000000)) ms after wine was started"
win=$(xdotool search --onlyvisible --name "Bandomasis rinkinys" | head -n 1)
# Wine draws the frame itself (its window manager is off): the client area
# lies centred at the bottom of the X window.
eval "$(xdotool getwindowgeometry --shell "$win")"
border=$(((WIDTH - 800) / 2))
wx=$((X + border)); wy=$((Y + HEIGHT - 432 - border))
[ "$border" -ge 0 ] && [ $((WIDTH - 2 * border)) = 800 ] || fail "browser window is ${WIDTH}x${HEIGHT} with its frame, not 800 wide"
sleep 1
shot "$out/windows-start.png"

if [ -n "$linux" ]; then
  # Mean difference over the whole client area, 0 to 1. The pictures are the
  # same; the text differs in its faces (a few per cent of the pixels).
  mae=$(compare -metric MAE "$out/linux-start.png" "$out/windows-start.png" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  echo "real_window: mean difference from the Linux window: $mae"
  awk -v m="$mae" 'BEGIN { exit !(m != "" && m < 0.03) }' || fail "the window differs from the Linux one by $mae"
fi

# A slot shows its entry: this entry's screenshot is green.
click_at 118 171
screenshot_green() {
  case "$(pixel 300 250)" in [5-7][0-9],1[4-7][0-9],[5-7][0-9]) return 0 ;; *) return 1 ;; esac
}
wait_for 10 screenshot_green || fail "entry screenshot not shown: $(pixel 300 250)"
shot "$out/windows-entry.png"

# The screenshot opens the picture window at the big picture's size; Escape hides it.
click_at 300 250
wait_for 10 xdotool search --onlyvisible --name "^pic$" || fail "the picture window did not appear"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "^pic$" | head -n 1)")"
[ $((WIDTH - 2 * ((WIDTH - 640) / 2))) = 640 ] && [ "$HEIGHT" -gt 480 ] || fail "picture window is ${WIDTH}x${HEIGHT} with its frame"
import -window root "$out/windows-picture.png" 2>/dev/null
xdotool key Escape
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^pic$"' || fail "Escape did not hide the picture window"

# An entry whose screenshot is missing: the error box, on top, modal.
click_at 118 261
wait_for 10 xdotool search --onlyvisible --name "^SKARVEL$" || fail "no error box for the missing screenshot"
import -window root "$out/windows-error.png" 2>/dev/null
xdotool key Return
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^SKARVEL$"' || fail "Return did not close the error box"

# The action button of an entry whose installer is missing: the shell's
# refusal in the error box, in the Linux opener's words (the screenshot shows
# "Cannot open file setup\three.sh."); once the box is closed, Return on the
# focused button presses it again.
click_at 118 221
click_at 716 414
wait_for 10 xdotool search --onlyvisible --name "^SKARVEL$" || fail "no error box for the missing installer"
import -window root "$out/windows-install-error.png" 2>/dev/null
xdotool key Return
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^SKARVEL$"' || fail "Return did not close the error box"
xdotool key Return
wait_for 10 xdotool search --onlyvisible --name "^SKARVEL$" || fail "Return on the action button started nothing"
xdotool key Return
wait_for 10 sh -c '! xdotool search --onlyvisible --name "^SKARVEL$"' || fail "Return did not close the error box"

# A category button changes the header picture.
import -window root -crop "530x100+$((wx + 270))+$wy" +repage "$work/header-before.png" 2>/dev/null
click_at 510 115
header_changed() {
  import -window root -crop "530x100+$((wx + 270))+$wy" +repage "$work/header-after.png" 2>/dev/null
  m=$(compare -metric MAE "$work/header-before.png" "$work/header-after.png" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
  awk -v m="$m" 'BEGIN { exit !(m != "" && m > 0.02) }'
}
wait_for 10 header_changed || fail "PATCH did not change the header picture"
shot "$out/windows-patch.png"

kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$work/windows.log")"
echo "PASS"
