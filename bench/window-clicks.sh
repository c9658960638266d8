#!/bin/sh
# A slot click in a real window (bench/window_bench.cpp) with a 220 x 165
# JPEG, a 4000 x 3000 JPEG and a 4000 x 3000 PNG as the screenshot, at scale
# 1 and 2, on an Xvfb of its own. Each round runs this build's benchmark and,
# when given, OTHER_BENCH (the same benchmark built against another tree)
# one after the other, RUNS rounds (default 5); each figure is min / median
# / max over the rounds of the mean wall time per click (each round times
# as many clicks as the benchmark library asks), with the ratio of the
# medians to the 220 x 165 click at the same scale, and the bytes read per
# click against the picture file's size.
#
#   sh bench/window-clicks.sh [RUNS] [OTHER_BENCH]
set -eu
cd "$(dirname "$0")/.."
build=build-bench
runs="${1:-5}"
other="${2:-}"
if [ -n "$other" ]; then other="$(cd "$(dirname "$other")" && pwd)/$(basename "$other")"; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKARVEL_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target skarvel_bench_window skarvel_make_jpeg skarvel_make_pictures >/dev/null
mine="$(pwd)/$build/bench/skarvel_bench_window"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/pictures"
"$build/bench/skarvel_make_jpeg" 220 165 80 "$work/pictures/jpeg-220.jpg"
"$build/bench/skarvel_make_jpeg" 4000 3000 80 "$work/pictures/jpeg-4000.jpg"
"$build/bench/skarvel_make_pictures" png-photo 4000 3000 "$work/pictures/png-4000.png"
export SKARVEL_BENCH_PICTURES="$work/pictures"

# One run of BENCH at SCALE: appends "label scale case wall_us read_bytes file_bytes" lines.
one() {  # LABEL BENCH SCALE
  SKARVEL_SCALE="$3" sh tests/with-display.sh -s "-screen 0 2400x1800x24" "$2" \
    --benchmark_min_time=1 --benchmark_format=csv > "$work/out.csv" 2> "$work/err.txt" ||
    { echo "window-clicks.sh: $2 failed: $(tail -n 3 "$work/err.txt")" >&2; exit 1; }
  awk -F, -v label="$1" -v scale="$3" '
    $1 == "name" { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
    $1 ~ /BM_WindowSlotClick/ {
      name = $1; gsub(/"/, "", name); sub(/.*picture:/, "", name)
      if ($col["error_occurred"] == "true") { print "window-clicks.sh: " $col["error_message"] > "/dev/stderr"; exit 1 }
      printf "%s %s %s %s %s %s\n", label, scale, name, $col["real_time"], $col["read_bytes"], $col["file_bytes"]
    }' "$work/out.csv" >> "$work/runs"
}

: > "$work/runs"
i=0
while [ "$i" -lt "$runs" ]; do
  for scale in 1 2; do
    one "this" "$mine" "$scale"
    [ -n "$other" ] && one "other" "$other" "$scale"
  done
  i=$((i + 1))
done

echo "slot click in a real window, $runs rounds: wall per click min / median / max, ratio of medians to jpeg-220, read per click"
sort -k1,1 -k2,2n -k3,3n -k4,4g "$work/runs" | awk '
  function flush() {
    if (n == 0) return
    med = t[int((n + 1) / 2)]
    key = label " " scale
    if (pic == 0) floor[key] = med
    names[0] = "jpeg-220"; names[1] = "jpeg-4000"; names[2] = "png-4000"
    printf "%-6s scale %s  %-10s %8.3f / %8.3f / %8.3f ms   %5.2f x   read %9.0f of %8d bytes (%.1f %%)\n",
      label, scale, names[pic], t[1] / 1000, med / 1000, t[n] / 1000, med / floor[key], r, f, 100 * r / f
    n = 0
  }
  { if ($1 != label || $2 != scale || $3 != pic) flush(); label = $1; scale = $2; pic = $3; t[++n] = $4; r = $5; f = $6 }
  END { flush() }'
