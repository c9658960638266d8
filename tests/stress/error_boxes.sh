#!/bin/sh
# Error boxes opened and closed as fast as they appear, in a real window on a
# virtual display, with every core kept busy by CPU burners (as right after an
# installer starts): the program must live through all of them, and its
# memory and open descriptors stay where they were.
# usage: error_boxes.sh SKARVEL DRIVER COLLECTION [BOXES]   (run on a display: tests/with-display.sh)
set -u
program="$1"; driver="$2"; collection="$3"; boxes="${4:-300}"
# Growth of resident memory allowed from the first tenth of the boxes to the
# last, in KB: the allocator's own slack, far below one box's window
# surface and controls leaked every few boxes.
allowed_growth_kb="${BOX_RSS_SLACK_KB:-2048}"
# Under AddressSanitizer freed memory is held back (quarantine) to catch late
# use; a small quarantine keeps that and lets memory be compared.
ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}quarantine_size_mb=16"
export ASAN_OPTIONS
work="$(mktemp -d)"
pid=""; burners=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  for b in $burners; do kill "$b" 2>/dev/null; done
  [ -n "${KEEP:-}" ] && echo "work: $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp -R "$collection/." "$work/"
cp "$program" "$work/skarvel"
cd "$work"
# SDL drops a click that comes within 10 ms of its window's getting the
# focus; here every click comes that soon after the box appears, which is
# the point: the box is closed the moment it is there.
SDL_EVENT_LOGGING=${SDL_EVENT_LOGGING:-0} SDL_MOUSE_FOCUS_CLICKTHROUGH=1 ./skarvel > "$work/skarvel.log" 2>&1 &
pid=$!

# One burner more than there are cores, each ending by itself.
n=$(($(nproc) + 1))
while [ "$n" -gt 0 ]; do
  timeout 120 sh -c 'while :; do :; done' &
  burners="$burners $!"
  n=$((n - 1))
done

# Slot 4 of the games names a screenshot that is missing: each click raises a box.
"$driver" "$pid" "Bandomasis rinkinys" 118 261 "$boxes" > "$work/driver.log" 2>&1
status=$?
cat "$work/driver.log"
[ "$status" -eq 0 ] || fail "$(cat "$work/skarvel.log")"
kill -0 "$pid" 2>/dev/null || fail "the program is gone: $(cat "$work/skarvel.log")"
grep -q "X Error" "$work/skarvel.log" && fail "$(cat "$work/skarvel.log")"

line=$(tail -n 1 "$work/driver.log")
rss1=$(echo "$line" | sed -n 's/.* rss_kb=\([0-9]*\)\.\.[0-9]*.*/\1/p')
rss2=$(echo "$line" | sed -n 's/.* rss_kb=[0-9]*\.\.\([0-9]*\).*/\1/p')
fds1=$(echo "$line" | sed -n 's/.* fds=\([0-9]*\)\.\.[0-9]*.*/\1/p')
fds2=$(echo "$line" | sed -n 's/.* fds=[0-9]*\.\.\([0-9]*\).*/\1/p')
[ -n "$rss1" ] && [ -n "$fds2" ] || fail "no samples in: $line"
[ "$fds2" -eq "$fds1" ] || fail "open descriptors went from $fds1 to $fds2"
[ "$rss2" -le $((rss1 + allowed_growth_kb)) ] || fail "memory grew from $rss1 KB to $rss2 KB"

# The program still answers: the main window closes and it ends with 0.
kill -TERM "$pid"
wait "$pid"; status=$?; pid=""
[ "$status" -eq 0 ] || fail "exit status $status after the boxes: $(cat "$work/skarvel.log")"
echo "PASS"
