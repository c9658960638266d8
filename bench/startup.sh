#!/bin/bash
# Start-up to first frame: skarvel_first_frame (the program, leaving after its
# first present) against skarvel_floor (plain SDL2 showing the same background
# picture), run alternately on one virtual display, with warm-up runs first.
# A third program, such as a copy of skarvel_first_frame from an earlier
# build, can be timed in the same runs, so that before and after meet the
# same spells of a busy machine.
#
#   bash bench/startup.sh [BUILD_DIR] [RUNS] [WARMUP] [OTHER_FIRST_FRAME]
#
# With PORTABLE_FIRST_FRAME set (build-portable/skarvel_first_frame, from
# scripts/build-portable.sh), the portable program is timed in the same runs.
#
# Wall time is taken around each run with bash's microsecond clock, CPU time
# (user + system) from bash's time; the peak resident set comes from GNU time
# (%M). All include the same small cost of starting /usr/bin/time. Prints
# min, median and max of each, and of the ratios to the floor's run of the
# same round. A run fails, and is not timed, unless it reports that it showed
# its window on a real display (x11 or wayland).
set -eu
# The other program as given, from where the command was run.
if [ -n "${4:-}" ]; then other="$(cd "$(dirname "$4")" && pwd)/$(basename "$4")"; else other=""; fi
portable="${PORTABLE_FIRST_FRAME:-}"
if [ -n "$portable" ]; then portable="$(cd "$(dirname "$portable")" && pwd)/$(basename "$portable")"; fi
cd "$(dirname "$0")/.."
build="${1:-build-bench}"
runs="${2:-30}"
warmup="${3:-3}"
program="$build/app/skarvel_first_frame"
floor="$build/bench/skarvel_floor"
for f in "$program" "$floor" ${other:+"$other"} ${portable:+"$portable"}; do
  [ -x "$f" ] || { echo "startup.sh: $f is missing; configure with -DSKARVEL_BENCH=ON and build it" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "startup.sh: GNU time is missing (scripts/setup-debian.sh installs it)" >&2; exit 1; }

# The program finds its catalogue beside itself, as on the disc.
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/sample"
cp -R sample/collection/. "$work/sample/"
cp "$program" "$work/sample/skarvel_first_frame"
program="$work/sample/skarvel_first_frame"
if [ -n "$portable" ]; then
  cp "$portable" "$work/sample/portable_first_frame"
  portable="$work/sample/portable_first_frame"
fi
if [ -n "$other" ]; then
  cp "$other" "$work/sample/other_first_frame"
  other="$work/sample/other_first_frame"
fi
floor="$(cd "$(dirname "$floor")" && pwd)/$(basename "$floor")"

# One virtual display for the whole run, on the first free number.
display=""
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "startup.sh: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.05
done
export DISPLAY="$display"
cd "$work/sample"

# One timed run: appends "name round wall_ms cpu_ms peak_kb" to $work/runs.
# CPU time is user + system of the run, from bash's own clock of its child.
run_once() {
  local name="$1" round="$2"
  shift 2
  local start end cpu
  start="$EPOCHREALTIME"
  if ! { time /usr/bin/time -f "%M" -o "$work/rss" "$@" >"$work/out" 2>"$work/err"; } 2>"$work/cpu"; then
    echo "startup.sh: $name failed:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  end="$EPOCHREALTIME"
  # SDL falls back to drivers that show nothing when the display is gone:
  # such a run would be timed as a fast start.
  if ! grep -q -x -E 'video driver: (x11|wayland)' "$work/out"; then
    echo "startup.sh: $name did not run on a real display: $(grep 'video driver' "$work/out" || echo 'no video driver reported')" >&2
    exit 1
  fi
  local us=$(( 10#${end//[.,]/} - 10#${start//[.,]/} ))
  cpu="$(awk '{ printf "%.3f", ($1 + $2) * 1000 }' "$work/cpu")"
  echo "$name $round $((us / 1000)).$(printf '%03d' $((us % 1000))) $cpu $(tail -n 1 "$work/rss")" >>"$work/runs"
}

names=(program floor)
paths=("$program" "$floor")
labels=("skarvel_first_frame" "floor (SDL2 + JPEG)")
if [ -n "$portable" ]; then
  names+=(portable)
  paths+=("$portable")
  labels+=("portable program")
fi
if [ -n "$other" ]; then
  names+=(other)
  paths+=("$other")
  labels+=("other program")
fi
count=${#names[@]}
TIMEFORMAT='%3U %3S'
for _ in $(seq "$warmup"); do
  for k in $(seq 0 $((count - 1))); do run_once warmup 0 "${paths[$k]}"; done
done
: >"$work/runs"
# Alternate, and change who goes first each round, so that a slow spell of
# the machine falls on all alike.
for i in $(seq "$runs"); do
  for k in $(seq 0 $((count - 1))); do
    j=$(((i + k) % count))
    run_once "${names[$j]}" "$i" "${paths[$j]}"
  done
done

# min median max of a column of numbers
mmm() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s %s %s\n", v[1], m, v[NR] }'
}
# column $2 of the runs of $1 (3 wall ms, 4 CPU ms, 5 peak KB)
column() { awk -v name="$1" -v col="$2" '$1 == name { print $col }' "$work/runs"; }
# the ratio $1 / floor of column $2, one per round: both ran in that round
ratio_column() {
  awk -v name="$1" -v col="$2" '
    $1 == name { a[$2] = $col } $1 == "floor" { f[$2] = $col }
    END { for (r in a) if (r in f && f[r] > 0) print a[r] / f[r] }' "$work/runs"
}

echo "Start-up to first frame: $runs runs each, alternating, after $warmup warm-up runs each (Xvfb $display, 1024x768x24)"
echo "Every run reported a real display (video driver x11)."
printf "%-22s %26s %26s %26s\n" "" "wall ms min/median/max" "CPU ms min/median/max" "peak RSS MB min/med/max"
for k in $(seq 0 $((count - 1))); do
  read -r wmin wmed wmax <<<"$(column "${names[$k]}" 3 | mmm)"
  read -r cmin cmed cmax <<<"$(column "${names[$k]}" 4 | mmm)"
  read -r rmin rmed rmax <<<"$(column "${names[$k]}" 5 | mmm)"
  awk -v l="${labels[$k]}" -v a="$wmin" -v b="$wmed" -v c="$wmax" -v d="$cmin" -v e="$cmed" -v f="$cmax" \
      -v g="$rmin" -v h="$rmed" -v i="$rmax" 'BEGIN {
    printf "%-22s %8.1f /%7.1f /%7.1f %8.1f /%7.1f /%7.1f %8.1f /%7.1f /%7.1f\n", l, a, b, c, d, e, f, g/1024, h/1024, i/1024 }'
done
echo "Ratios to the floor in the same round (min / median / max over the $runs rounds):"
printf "%-22s %22s %22s %22s\n" "" "wall" "CPU" "peak RSS"
for k in $(seq 0 $((count - 1))); do
  [ "${names[$k]}" = floor ] && continue
  read -r wmin wmed wmax <<<"$(ratio_column "${names[$k]}" 3 | mmm)"
  read -r cmin cmed cmax <<<"$(ratio_column "${names[$k]}" 4 | mmm)"
  read -r rmin rmed rmax <<<"$(ratio_column "${names[$k]}" 5 | mmm)"
  awk -v l="${labels[$k]}" -v a="$wmin" -v b="$wmed" -v c="$wmax" -v d="$cmin" -v e="$cmed" -v f="$cmax" \
      -v g="$rmin" -v h="$rmed" -v i="$rmax" 'BEGIN {
    printf "%-22s %6.2f /%6.2f /%6.2f %6.2f /%6.2f /%6.2f %6.2f /%6.2f /%6.2f\n", l, a, b, c, d, e, f, g, h, i }'
done
echo "(targets for the program: wall <= 1.10, peak RSS <= 1.20 of the floor)"
[ -n "$other" ] && echo "other program: $(basename "$4")"

# What a start reads from the collection's medium. The collection (with the
# programs) is put on an ext4 image (the kernel here has no ISO 9660) and
# mounted read-only through a loop device afresh for each run, so that
# nothing of it is in the page cache: the device's count of sectors read is
# what the start read from the medium. The device's read-ahead is set to
# 128 KB, the kernel's default for a stick or a disc drive (this VM's disk
# reads ahead 8 MB, and a loop device takes its backing disk's, which would
# count every file whole).
# Which files the pages came from is counted with fincore. Needs root (mount);
# skipped otherwise.
if [ "$(id -u)" = 0 ] && command -v mke2fs >/dev/null && command -v fincore >/dev/null; then
  mke2fs -q -t ext4 -d "$work/sample" "$work/disc.img" $(( $(du -sm "$work/sample" | cut -f1) + 16 ))M >/dev/null 2>&1
  mkdir -p "$work/mnt"
  echo "Read from the collection's medium at start (the collection on an ext4 image through a loop device, mounted afresh for each of 3 runs; KB):"
  printf "  %-22s %10s %12s %12s %10s\n" "" "device" "executable" "catalogue" "pictures"
  for k in $(seq 0 $((count - 1))); do
    [ "${names[$k]}" = floor ] && continue
    case "${paths[$k]}" in "$work/sample/"*) ;; *) continue ;; esac
    exe="$(basename "${paths[$k]}")"
    for round in 1 2 3; do
      mount -o loop,ro "$work/disc.img" "$work/mnt"
      loop="$(findmnt -n -o SOURCE "$work/mnt")"; loop="${loop#/dev/}"
      blockdev --setra 256 "/dev/$loop"
      ra="$(cat "/sys/block/$loop/queue/read_ahead_kb")"
      before="$(awk '{ print $3 }' "/sys/block/$loop/stat")"
      (cd "$work/mnt" && "./$exe" >/dev/null 2>&1) || true
      after="$(awk '{ print $3 }' "/sys/block/$loop/stat")"
      kb() { find "$@" -type f -print0 | xargs -0 -r fincore -b -n -o RES | awk '{ s += $1 } END { print int(s / 1024) }'; }
      printf "  %-22s %10s %12s %12s %10s\n" "${labels[$k]}" "$(((after - before) / 2))" \
        "$(kb "$work/mnt/$exe")" "$(kb "$work/mnt/data")" "$(kb "$work/mnt/buttons" "$work/mnt/screens" 2>/dev/null || echo 0)"
      umount "$work/mnt"
    done
    echo "  (${labels[$k]}: $(( $(stat -c %s "${paths[$k]}") / 1024 )) KB on disk; device read-ahead $ra KB)"
  done
else
  echo "Read from the collection's medium at start: not measured (needs root, mke2fs and fincore)"
fi
