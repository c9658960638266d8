#!/bin/sh
# How the Windows program hands an entry's installer to the shell, and what
# it says when started with no collection beside it. Under Wine, on a
# virtual display of its own:
#   - the first game's installer is a program that reports how it was
#     started (report_start.exe): the browser window is the owner of the
#     shell call (Wine's exec trace gives the handle the call got, the
#     installer finds the browser's own) and the show command is 5 (SW_SHOW);
#   - skarvel.exe alone in a folder shows the error box, whose text (on
#     stderr too) gives a Windows user's advice.
# usage: shell_open.sh SKARVEL.EXE REPORT_START.EXE COLLECTION OUT
#        (WINEPREFIX set; scripts/test-windows.sh runs it)
set -u
if [ -z "${DISPLAY:-}" ]; then
  exec sh "$(dirname "$(readlink -f "$0")")/../with-display.sh" -s "-screen 0 1024x768x24" sh "$0" "$@"
fi
exe="$1"; stub="$2"; collection="$3"; out="$4"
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
cp "$stub" "$work/c/setup/report.exe"
sed -i 's/^install=setup\\one\.sh/install=setup\\report.exe/' "$work/c/data/zaidimai.ini"
grep -q 'report\.exe' "$work/c/data/zaidimai.ini" || fail "the first game's installer was not replaced"
cd "$work/c"
WINEDEBUG=trace+exec wine ./skarvel.exe > "$work/out.log" 2> "$work/trace.log" &
pid=$!
wait_for 60 xdotool search --onlyvisible --name "Bandomasis rinkinys" || fail "the browser window did not appear"
eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name "Bandomasis rinkinys" | head -n 1)")"
border=$(((WIDTH - 800) / 2))
wx=$((X + border)); wy=$((Y + HEIGHT - 432 - border))
click_at 118 171
click_at 716 414
wait_for 20 test -f report-start.txt || fail "the installer was not started: $(grep -i 'hwnd=' "$work/trace.log" | tail -n 3)"
tr -d '\r' < report-start.txt > "$work/report"
cat "$work/report"
call="$(grep 'hwnd=.*report\.exe' "$work/trace.log" | head -n 1)"
[ -n "$call" ] || fail "no shell call for report.exe in Wine's trace"
echo "shell call: ${call#*trace:exec:}"
hwnd="$(echo "$call" | sed -n 's/.* hwnd=\([0-9A-Fa-fx]*\) .*/\1/p')"
show="$(echo "$call" | sed -n 's/.* show=\(0x[0-9A-Fa-f]*\) .*/\1/p')"
verb="$(echo "$call" | sed -n 's/.* verb=\([^ ]*\) .*/\1/p')"
browser="$(sed -n 's/^browser=//p' "$work/report")"
[ "$verb" = 'L"open"' ] || fail "the shell's verb is $verb, not \"open\""
[ -n "$show" ] && [ $((show)) = 5 ] || fail "the shell call's show command is $show, not 5 (SW_SHOW)"
grep -qx 'show=5' "$work/report" || fail "the installer was started with $(grep '^show=' "$work/report"), not 5"
[ -n "$hwnd" ] && [ -n "$browser" ] || fail "no owner ($hwnd) or no browser window ($browser)"
[ $((0x${hwnd#0x})) != 0 ] && [ $((0x${hwnd#0x})) = $((0x${browser#0x})) ] ||
  fail "the shell call's owner is $hwnd, the browser window is $browser"
kill "$pid"; wait "$pid" 2>/dev/null; pid=""
wait_for 10 sh -c '! xdotool search --onlyvisible --name "Bandomasis rinkinys"' || fail "the browser window stays"

# No collection beside the program: the error box, with a Windows user's advice.
mkdir "$work/alone"
cp "$exe" "$work/alone/skarvel.exe"
cd "$work/alone"
wine ./skarvel.exe > "$work/alone.log" 2>&1 &
pid=$!
wait_for 60 xdotool search --onlyvisible --name "^SKARVEL$" || fail "no error box without a collection: $(cat "$work/alone.log")"
sleep 1
import -window root "$out/no-collection.png" 2>/dev/null
said="$(tr -d '\r' < "$work/alone.log")"
printf "no collection: %s\n" "$said"
for words in "has no data folder" "autorun.inf" "double-click" "skarvel.exe" "Explorer"; do
  case "$said" in *"$words"*) ;; *) fail "the no-collection message does not say \"$words\"" ;; esac
done
for words in "autorun.sh" "file manager" "skarvel FOLDER"; do
  case "$said" in *"$words"*) fail "the no-collection message speaks of \"$words\"" ;; esac
done
xdotool key Return
wait_for 10 sh -c "! kill -0 $pid" || fail "the program did not end with its error box"
pid=""
echo "PASS"
