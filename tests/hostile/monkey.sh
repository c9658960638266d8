#!/bin/sh
# The monkey run: lays out the hostile collection (make-hostile.sh) and plays
# a seeded random script of clicks, moves, keys and picture-window closes
# over every control of the browser and random points (in and around the
# window), then closes the main window. Passes when the program ends by
# itself in time (no crash, no hang), says nothing but what the replay tool
# prints (every failure an "error:" line, no stray message, no sanitizer
# report), and its memory and open descriptors after the last thousand
# events are those after the first thousand.
#
# Each lookup in the 100 MB category file reads it again (about a third of
# a second, a few seconds for an entry's thirteen keys), so the monkey never
# clicks that category's button, by name or by point; a short fixed script
# goes through that category instead, with the 8000 x 6000 picture in the
# picture window. The monkey meets that picture as a screenshot.
#
# usage: monkey.sh SKARVEL_TOOL SOURCE_ROOT [EVENTS] [SEED]
# KEEP=1 keeps the work folder (collection, script, output).
set -u
tool="$1"; src="$2"; events="${3:-20000}"; seed="${4:-6}"
# Growth of resident memory allowed between the two samples, in KB: room for
# the allocator's own bookkeeping, far below what leaking even one picture a
# hundred events would cost.
allowed_growth_kb="${MONKEY_RSS_SLACK_KB:-8192}"
# Under AddressSanitizer freed memory is held back (quarantine) to catch late
# use; a small quarantine keeps that and lets memory be compared.
ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}quarantine_size_mb=16"
export ASAN_OPTIONS

work="$(mktemp -d)"
cleanup() {
  if [ -n "${KEEP:-}" ]; then echo "work: $work"; else chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

sh "$src/tests/hostile/make-hostile.sh" "$work/collection" "$src" || fail "cannot lay out the collection"
cd "$work/collection"

# The controls, as the program itself lists them.
echo dump | "$tool" replay - > "$work/controls.txt" 2>&1 || fail "dump: $(cat "$work/controls.txt")"
names="$(sed -n 's/^\([A-Za-z0-9_]*\) visible=.*/\1/p' "$work/controls.txt" | grep -vx -e big_pic_show -e pic)"
[ "$(echo "$names" | wc -l)" -ge 40 ] || fail "too few controls: $names"
# x y width height of the 100 MB category's button.
avoid="$(sed -n 's/^drivers visible=.* at=\([-0-9]*\),\([-0-9]*\) size=\([0-9]*\)x\([0-9]*\).*/\1 \2 \3 \4/p' "$work/controls.txt")"
[ -n "$avoid" ] || fail "no drivers button in: $(head -n 5 "$work/controls.txt")"

# A state with small pictures everywhere, so that the two samples compare
# like with like: whatever the monkey left in the windows is replaced.
settle='click patch
click game6
click screenshot
close pic
move Fonas
dump'

echo "$names" | awk -v events="$events" -v seed="$seed" -v settle="$settle" -v avoid="$avoid" '
  { name[n++] = $0 }
  function coord(limit) { return int(rand() * (limit + 80)) - 40 }
  # A point in and around the window, off the 100 MB category button for clicks.
  function point(for_click,   x, y) {
    do { x = coord(800); y = coord(432) }
    while (for_click && x >= a[1] && x < a[1] + a[3] && y >= a[2] && y < a[2] + a[4])
    return x "," y
  }
  END {
    srand(seed)
    split(avoid, a, " ")
    split("Return space Tab", key, " ")
    for (i = 1; i <= events; i++) {
      r = rand()
      if (r < 0.40)      { do c = name[int(rand() * n)]; while (c == "drivers"); print "click " c }
      else if (r < 0.55) print "click " point(1)
      else if (r < 0.75) print "move " name[int(rand() * n)]
      else if (r < 0.88) print "move " point(0)
      else if (r < 0.95) print "key " key[1 + int(rand() * 3)]
      else               print "close pic"
      if (i == 1000 || i == events) print settle
    }
    print "close main"
  }' > "$work/monkey.script"

start=$(date +%s)
timeout 900 "$tool" replay --stats "$work/monkey.script" > "$work/out.txt" 2> "$work/err.txt"
status=$?
took=$(($(date +%s) - start))
[ "$status" -ne 124 ] || fail "no end after ${took} s: the program hangs (last lines: $(tail -n 3 "$work/out.txt"))"
[ "$status" -eq 0 ] || { tail -n 60 "$work/err.txt"; fail "exit status $status after ${took} s"; }

# Standard error holds the three samples and nothing else.
if grep -v '^stats: ' "$work/err.txt" > "$work/stray.txt"; then
  head -n 60 "$work/stray.txt"
  fail "the program said something besides its output"
fi
# Every line is one the replay tool prints: a picture load, an error, an
# opened target, the picture window shown or hidden, the end, or a dump.
if grep -avE '^(load|error|open|show|hide): |^quit$|^(caption|state|focus): |^[A-Za-z0-9_]+ visible=' \
    "$work/out.txt" > "$work/odd.txt"; then
  head -n 20 "$work/odd.txt"
  fail "unexpected output"
fi
tail -n 1 "$work/out.txt" | grep -qx quit || fail "the main window did not close at the end"

sample() { sed -n "${1}s/^stats: rss_kb=\([0-9]*\) fds=\([0-9]*\)$/\\$2/p" "$work/err.txt"; }
rss1=$(sample 1 1); fds1=$(sample 1 2); rss2=$(sample 2 1); fds2=$(sample 2 2)
[ -n "$rss1" ] && [ -n "$rss2" ] || fail "no memory samples: $(cat "$work/err.txt")"
errors=$(grep -ac '^error: ' "$work/out.txt")
loads=$(grep -ac '^load: ' "$work/out.txt")
opens=$(grep -ac '^open: ' "$work/out.txt")
echo "monkey: $events events (seed $seed) in ${took} s: $loads picture loads, $errors error lines, $opens targets opened"
echo "monkey: after 1000 events rss=${rss1} KB fds=${fds1}; after $events events rss=${rss2} KB fds=${fds2}"
[ "$fds2" -eq "$fds1" ] || fail "open descriptors went from $fds1 to $fds2"
[ "$rss2" -le $((rss1 + allowed_growth_kb)) ] || fail "memory grew from $rss1 KB to $rss2 KB"

# The 100 MB category: its list, an entry, the 8000 x 6000 picture in the
# picture window, scaled down to the replay's work area (1024 x 740).
printf '%s\n' 'click drivers' 'click game1' 'click screenshot' 'dump' 'close pic' 'close main' > "$work/video.script"
start=$(date +%s)
timeout 300 "$tool" replay "$work/video.script" > "$work/video.txt" 2>&1 || fail "100 MB category: $(tail -n 20 "$work/video.txt")"
echo "monkey: the 100 MB category and the 8000 x 6000 picture window in $(($(date +%s) - start)) s"
grep -q '^game8 visible=1 .* text="Vaizdas 8"$' "$work/video.txt" || fail "100 MB category: list not shown"
grep -q '^pic visible=1 at=[-0-9]*,[-0-9]* size=987x740$' "$work/video.txt" ||
  fail "the big picture window: $(grep -a -e '^pic ' -e '^error' "$work/video.txt")"
# The one failure on this way: the category's header is a GIF named .jpg.
grep -a '^error' "$work/video.txt" | grep -avxF 'error: File buttons\vaizdas.jpg is not a JPEG picture.' &&
  fail "100 MB category: unexpected errors"
echo "PASS"
