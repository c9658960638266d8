#!/bin/sh
# What a click costs with a picture that claims a huge size, a big
# screenshot, or a catalogue being written, against a 220 x 165 JPEG:
# wall time and peak memory (GNU time) of `skarvel-tool replay` (the program
# on the headless backend, work area 1024 x 740) clicking a slot whose
# screenshot and big picture are the picture, then the screenshot (the
# picture window fits the big picture to the work area). Each case runs RUNS
# times (default 5), this build and OTHER_TOOL alternating in the same
# rounds; min / median / max.
#
#   sh bench/picture-bombs.sh [RUNS] [OTHER_TOOL]
#
# Cases: jpeg-220 (the floor), png/gif/bmp claiming 16384 x 6103 (100
# million pixels), jpeg-4000 and png-4000 (4000 x 3000 photos as the
# screenshot), emf-200 (200 polygons on a 16384 x 6103 frame, 12 KB), and
# growing: a 50 MB category file appended to every 0.5 s while four slots
# are clicked (against the same file still). CASES (a list of the names
# above, or "all") picks some: CASES="jpeg-220 growing" sh bench/picture-bombs.sh
set -eu
cd "$(dirname "$0")/.."
build=build-bench
runs="${1:-5}"
other="${2:-}"
cases="${CASES:-all}"
wanted() { [ "$cases" = all ] || case " $cases " in *" $1 "*) true ;; *) false ;; esac; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKARVEL_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target skarvel-tool skarvel_make_jpeg skarvel_make_pictures >/dev/null
tool="$(pwd)/$build/tools/skarvel-tool"
if [ -n "$other" ]; then other="$(cd "$(dirname "$other")" && pwd)/$(basename "$other")"; fi
work=$(mktemp -d)
appender=""
trap '[ -n "$appender" ] && kill "$appender" 2>/dev/null; rm -rf "$work"' EXIT

make="$build/bench/skarvel_make_pictures"
cp -R sample/collection "$work/c"
"$build/bench/skarvel_make_jpeg" 220 165 80 "$work/c/jpeg-220.jpg"
"$build/bench/skarvel_make_jpeg" 4000 3000 80 "$work/c/jpeg-4000.jpg"
"$make" png-photo 4000 3000 "$work/c/png-4000.png"
"$make" png-claim "$work/c/png-claim.png"
"$make" gif-claim "$work/c/gif-claim.gif"
"$make" bmp-claim "$work/c/bmp-claim.bmp"
"$make" emf-200 "$work/c/emf-200.emf"
for f in "$work"/c/*.jpg "$work"/c/*.png "$work"/c/*.gif "$work"/c/*.bmp "$work"/c/*.emf; do
  echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done
printf 'click game1\nclick screenshot\n' > "$work/click.script"

run() {  # TOOL DIR SCRIPT: prints "seconds kilobytes"
  (cd "$2" && /usr/bin/time -f '%e %M' -o "$work/time.txt" "$1" replay "$3" > "$work/out.txt" 2>&1) ||
    { echo "replay failed: $(tail -n 3 "$work/out.txt")" >&2; exit 1; }
  tail -n 1 "$work/time.txt"
}

summary() {  # label, then "seconds kilobytes" pairs
  label="$1"; shift
  printf '%s\n' "$@" | awk -v label="$label" '
    NF == 2 { t[++n] = $1; m[n] = $2 }
    function sort(a,   i, j, x) { for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x } }
    END {
      sort(t); sort(m); mid = int((n + 1) / 2)
      printf "%-28s %6.2f / %6.2f / %6.2f s   %7.1f / %7.1f / %7.1f MB\n", label, t[1], t[mid], t[n], m[1] / 1024, m[mid] / 1024, m[n] / 1024
    }'
}

echo "case                           wall min / median / max      peak memory min / median / max"
for case in jpeg-220.jpg png-claim.png gif-claim.gif bmp-claim.bmp jpeg-4000.jpg png-4000.png emf-200.emf; do
  wanted "${case%.*}" || continue
  dir="$work/case-$case"
  rm -rf "$dir"; cp -R "$work/c" "$dir"
  for f in "$dir"/data/*.ini; do
    sed -i -e "s/^pic_small=.*/pic_small=$case/" -e "s/^pic_big=.*/pic_big=$case/" "$f"
  done
  mine=""; theirs=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    mine="$mine
$(run "$tool" "$dir" "$work/click.script")"
    [ -n "$other" ] && theirs="$theirs
$(run "$other" "$dir" "$work/click.script")"
    i=$((i + 1))
  done
  summary "$case: this build" "$mine"
  [ -n "$other" ] && summary "$case: other build" "$theirs"
  # What this build said, if anything.
  run "$tool" "$dir" "$work/click.script" > /dev/null
  grep -a '^error:' "$work/out.txt" | head -n 1 || true
done

# A category file of 50 MB: four slots clicked, the file still, then being
# appended to every half second.
wanted growing || exit 0
dir="$work/grow"
cp -R "$work/c" "$dir"
big="$dir/data/zaidimai.ini"
i=0
while [ "$(stat -c %s "$big")" -lt 50000000 ]; do
  printf '[pad%d]\n' "$i" >> "$big"
  head -c 100000 /dev/zero | tr '\0' 'x' | fold -w 100 | sed 's/^/k=/' >> "$big"
  i=$((i + 1))
done
# Past the time a freshly changed file is read at every lookup, so that the
# still file is one the cache keeps.
touch -d '1 hour ago' "$big"
sleep 2.1
printf 'click game1\nclick game2\nclick game3\nclick game4\n' > "$work/four.script"
for state in still growing; do
  if [ "$state" = growing ]; then
    (while :; do printf ';\n' >> "$big"; sleep 0.5; done) &
    appender=$!
    sleep 1
  fi
  mine=""; theirs=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    mine="$mine
$(run "$tool" "$dir" "$work/four.script")"
    [ -n "$other" ] && theirs="$theirs
$(run "$other" "$dir" "$work/four.script")"
    i=$((i + 1))
  done
  summary "4 clicks, $state: this build" "$mine"
  [ -n "$other" ] && summary "4 clicks, $state: other" "$theirs"
done
