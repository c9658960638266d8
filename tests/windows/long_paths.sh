#!/bin/sh
# The Windows program in deep folders, under Wine, on a virtual display of
# its own:
#   - a collection whose folder's path is 250 characters long (its files'
#     paths are over 260, MAX_PATH): the list, an entry's screenshot and the
#     picture window load as anywhere else;
#   - a folder of 259 characters, of exactly 260, of 277 (the program beside
#     its catalogue), and one named on the command line of 32,000: the error
#     box says that Windows takes a working folder of at most 258 characters.
# usage: long_paths.sh SKARVEL.EXE COLLECTION OUT
#        (WINEPREFIX set; scripts/test-windows.sh runs it)
set -u
if [ -z "${DISPLAY:-}" ]; then
  exec sh "$(dirname "$(readlink -f "$0")")/../with-display.sh" -s "-screen 0 1024x768x24" sh "$0" "$@"
fi
exe="$1"; collection="$2"; out="$3"
work="$(mktemp -d /tmp/lp.XXXXXX)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"
mkdir -p "$out"

# deep LENGTH: makes and prints a folder under $work whose Windows path
# (Z: and the Unix path with backslashes) is LENGTH characters long.
deep() {
  d="$work/$1"
  while [ $((${#d} + 2 + 51)) -lt "$1" ]; do d="$d/$(printf '%050d' 0 | tr 0 d)"; done
  pad=$(($1 - ${#d} - 2 - 1))
  d="$d/$(printf "%0${pad}d" 0 | tr 0 e)"
  mkdir -p "$d"
  [ $((${#d} + 2)) = "$1" ] || fail "made a folder of $((${#d} + 2)) characters, not $1"
  echo "$d"
}

# A collection in a folder of 250 characters works.
c="$(deep 250)"
cp -R "$collection/." "$c/"
cp "$exe" "$c/skarvel.exe"
cd "$c"
wine ./skarvel.exe > "$work/out.log" 2>&1 &
pid=$!
wait_for 60 xdotool search --onlyvisible --name "Bandomasis rinkinys" || fail "the browser window did not appear in a folder of 250 characters: $(cat "$work/out.log")"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "Bandomasis rinkinys" | head -n 1)")"
border=$(((WIDTH - 800) / 2))
wx=$((X + border)); wy=$((Y + HEIGHT - 432 - border))
click_at 118 171
screenshot_green() {
  case "$(pixel 300 250)" in [5-7][0-9],1[4-7][0-9],[5-7][0-9]) return 0 ;; *) return 1 ;; esac
}
wait_for 10 screenshot_green || fail "the entry's screenshot (a path of 266 characters) is not shown: $(pixel 300 250)"
xdotool search --onlyvisible --name "^SKARVEL$" > /dev/null && fail "an error box in a folder of 250 characters"
import -window root -crop "800x432+$wx+$wy" +repage "$out/long-path-250.png" 2>/dev/null
click_at 300 250
wait_for 10 xdotool search --onlyvisible --name "^pic$" || fail "the picture window did not appear"
kill "$pid"; wait "$pid" 2>/dev/null; pid=""
echo "long_paths: a collection in a folder of 250 characters shows its list, screenshot and big picture"
cd /

# limit_box LABEL COMMAND...: the error box, and stderr naming the limit.
limit_box() {
  label="$1"; shift
  "$@" > "$work/limit.log" 2>&1 &
  pid=$!
  wait_for 60 xdotool search --onlyvisible --name "^SKARVEL$" || fail "no error box for $label: $(head -c 600 "$work/limit.log")"
  said="$(tr -d '\r' < "$work/limit.log")"
  case "$said" in
    *"Windows takes a working folder of at most 258 characters (MAX_PATH, 260"*) ;;
    *) fail "the message for $label does not name the limit: $(echo "$said" | head -c 600)" ;;
  esac
  xdotool key Return
  wait_for 10 sh -c "! kill -0 $pid" || fail "the program did not end with its error box ($label)"
  pid=""
  echo "long_paths: $label: $(echo "$said" | grep -o 'is [0-9]* characters long')"
}
for length in 259 260 277; do
  d="$(deep $length)"
  cp -R "$collection/." "$d/"
  cp "$exe" "$d/skarvel.exe"
  cd "$d"
  limit_box "a collection of $length characters" wine ./skarvel.exe
  cd /
done
mkdir "$work/alone"
cp "$exe" "$work/alone/skarvel.exe"
cd "$work/alone"
limit_box "a folder of 32000 characters named on the command line" \
  wine ./skarvel.exe "C:\\$(printf '%031997d' 0 | tr 0 f)"
echo "PASS"
