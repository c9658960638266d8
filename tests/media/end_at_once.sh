#!/bin/sh
# SIGTERM and Ctrl+C (SIGINT) end the program at once, even while it is stuck
# in a picture: the first entry's screenshot is on a medium that stops
# answering (stall_read.so, preloaded, makes its read wait for ever). The
# program must be gone within a few seconds of the signal, with status 0.
# usage: end_at_once.sh SKARVEL STALL_READ_SO SAMPLE_COLLECTION   (on a display)
set -u
program="$1"; stall="$2"; collection="$3"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"

cp -R "$collection/." "$work/"
cp "$program" "$work/skarvel"
cp "$work/screens/zaidimai1.jpg" "$work/screens/stall.jpg"
LC_ALL=C sed -i 's/^pic_small=screens\\zaidimai1\.jpg/pic_small=screens\\stall.jpg/' "$work/data/zaidimai.ini"
LC_ALL=C grep -q 'stall\.jpg' "$work/data/zaidimai.ini" || fail "the catalogue was not changed"
cd "$work"

for signal in TERM INT; do
  rm -f "$work/stalled"
  # A shell's background job starts with SIGINT ignored; a program run from
  # a terminal has it as it should be.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  STALL_MARK="$work/stalled" LD_PRELOAD="$stall" env --default-signal=INT ./skarvel > "$work/skarvel.log" 2>&1 &
  pid=$!
  wait_for 30 xdotool search --name "^Skarvel rinkinys" || fail "the browser window did not appear"
  win=$(xdotool search --name "^Skarvel rinkinys" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X; wy=$Y
  click_at 118 171
  wait_for 10 test -e "$work/stalled" || fail "the screenshot was not read"
  kill "-$signal" "$pid"
  gone() { ! kill -0 "$pid" 2>/dev/null; }
  wait_for 5 gone || fail "SIG$signal did not end the program stuck in a read"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" = 0 ] || fail "SIG$signal ended the program with status $status"
done
echo "SIGTERM and SIGINT ended the program stuck in a read"
