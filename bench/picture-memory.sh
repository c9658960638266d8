#!/bin/sh
# Peak memory (GNU time's maximum resident set) of the browser window with a
# 10000 x 10000 JPEG as every screenshot and every big picture, run through
# `skarvel-tool replay` (the program on the headless backend, whose work
# area is 1024 x 740):
#   screenshots   every slot of every category clicked
#   big picture   the same, then the screenshot: the picture window opens
#   cut picture   every screenshot a copy of the picture cut after 100 KB
# Each case runs RUNS times (default 5); min / median / max in MB.
#
#   sh bench/picture-memory.sh [RUNS] [OTHER_TOOL]
#
# OTHER_TOOL: a skarvel-tool of another build, run in the same rounds.
# Builds into build-bench/ (Release) as bench/run.sh does; needs GNU time.
set -eu
cd "$(dirname "$0")/.."
build=build-bench
runs="${1:-5}"
other="${2:-}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKARVEL_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target skarvel-tool skarvel_make_jpeg >/dev/null
tool="$(pwd)/$build/tools/skarvel-tool"
if [ -n "$other" ]; then other="$(cd "$(dirname "$other")" && pwd)/$(basename "$other")"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -R sample/collection "$work/c"
"$build/bench/skarvel_make_jpeg" 10000 10000 40 "$work/c/huge.jpg"
head -c 100000 "$work/c/huge.jpg" > "$work/c/cut.jpg"
echo "picture: 10000 x 10000, $(($(stat -c %s "$work/c/huge.jpg") / 1024)) KB of JPEG; cut after 100 KB"
for f in "$work"/c/data/*.ini; do
  sed -i -e 's/^pic_small=.*/pic_small=huge.jpg/' -e 's/^pic_big=.*/pic_big=huge.jpg/' "$f"
done
cp -R "$work/c" "$work/cut"
for f in "$work"/cut/data/*.ini; do sed -i 's/^pic_small=.*/pic_small=cut.jpg/' "$f"; done

slots() {
  for category in demo shareware patch software drivers; do
    echo "click $category"
    for i in 1 2 3 4 5 6 7 8; do echo "click game$i"; done
  done
}
slots > "$work/screenshots.script"
{ slots; echo 'click game1'; echo 'click screenshot'; echo 'dump'; } > "$work/big.script"

peak_kb() {  # TOOL DIR SCRIPT
  (cd "$2" && /usr/bin/time -f %M -o "$work/time.txt" "$1" replay "$3" > "$work/out.txt" 2>&1) ||
    { echo "replay failed: $(grep -av -e "^load: " -e "visible=" "$work/out.txt" | tail -n 3)" >&2; exit 1; }
  tail -n 1 "$work/time.txt"
}

summary() {  # label, values in KB
  label="$1"; shift
  printf '%s\n' "$@" | sort -n | awk -v label="$label" '
    { v[NR] = $1 }
    END { printf "%-34s %7.1f / %7.1f / %7.1f MB\n", label, v[1] / 1024, v[int((NR + 1) / 2)] / 1024, v[NR] / 1024 }'
}

for case in screenshots big cut; do
  dir="$work/c"; script="$work/$case.script"
  [ "$case" = cut ] && { dir="$work/cut"; script="$work/screenshots.script"; }
  mine=""; theirs=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    mine="$mine $(peak_kb "$tool" "$dir" "$script")"
    [ -n "$other" ] && theirs="$theirs $(peak_kb "$other" "$dir" "$script")"
    i=$((i + 1))
  done
  # shellcheck disable=SC2086
  summary "$case: this build" $mine
  # shellcheck disable=SC2086
  [ -n "$other" ] && summary "$case: other build" $theirs
  [ "$case" = big ] && grep -a '^pic ' "$work/out.txt" || true
done
