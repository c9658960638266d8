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
# Wall time is taken around each run with bash's microsecond clock; the peak
# resident set comes from GNU time (%M). Both include the same small cost of
# starting /usr/bin/time. Prints min, median and max of each and the ratios of
# the medians (program / floor).
set -eu
# The other program as given, from where the command was run.
if [ -n "${4:-}" ]; then other="$(cd "$(dirname "$4")" && pwd)/$(basename "$4")"; else other=""; fi
cd "$(dirname "$0")/.."
build="${1:-build-bench}"
runs="${2:-30}"
warmup="${3:-3}"
program="$build/app/skarvel_first_frame"
floor="$build/bench/skarvel_floor"
for f in "$program" "$floor" ${other:+"$other"}; do
  [ -x "$f" ] || { echo "startup.sh: $f is missing; configure with -DSKARVEL_BENCH=ON and build it" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "startup.sh: GNU time is missing (tools/setup-debian.sh installs it)" >&2; exit 1; }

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

# One timed run: appends "name milliseconds kilobytes" to $work/runs.
run_once() {
  local name="$1"
  shift
  local start end
  start="$EPOCHREALTIME"
  if ! /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>"$work/err"; then
    echo "startup.sh: $name failed:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  end="$EPOCHREALTIME"
  local us=$(( 10#${end//[.,]/} - 10#${start//[.,]/} ))
  echo "$name $((us / 1000)).$(printf '%03d' $((us % 1000))) $(tail -n 1 "$work/rss")" >>"$work/runs"
}

names=(program floor)
paths=("$program" "$floor")
if [ -n "$other" ]; then
  names+=(other)
  paths+=("$other")
fi
count=${#names[@]}
for _ in $(seq "$warmup"); do
  for k in $(seq 0 $((count - 1))); do run_once warmup "${paths[$k]}"; done
done
: >"$work/runs"
# Alternate, and change who goes first each round, so that a slow spell of
# the machine falls on all alike.
for i in $(seq "$runs"); do
  for k in $(seq 0 $((count - 1))); do
    j=$(((i + k) % count))
    run_once "${names[$j]}" "${paths[$j]}"
  done
done

# min median max of column $2 of the lines named $1
stats() {
  awk -v name="$1" -v col="$2" '$1 == name { print $col }' "$work/runs" | sort -g |
    awk '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s %s %s\n", v[1], m, v[NR] }'
}
read -r p_tmin p_tmed p_tmax <<<"$(stats program 2)"
read -r f_tmin f_tmed f_tmax <<<"$(stats floor 2)"
read -r p_rmin p_rmed p_rmax <<<"$(stats program 3)"
read -r f_rmin f_rmed f_rmax <<<"$(stats floor 3)"
if [ -n "$other" ]; then
  read -r o_tmin o_tmed o_tmax <<<"$(stats other 2)"
  read -r o_rmin o_rmed o_rmax <<<"$(stats other 3)"
fi

echo "Start-up to first frame: $runs runs each, alternating, after $warmup warm-up runs each (Xvfb $display, 1024x768x24)"
awk -v ptmin="$p_tmin" -v ptmed="$p_tmed" -v ptmax="$p_tmax" -v ftmin="$f_tmin" -v ftmed="$f_tmed" -v ftmax="$f_tmax" \
    -v prmin="$p_rmin" -v prmed="$p_rmed" -v prmax="$p_rmax" -v frmin="$f_rmin" -v frmed="$f_rmed" -v frmax="$f_rmax" 'BEGIN {
  printf "%-22s %28s %28s\n", "", "wall ms (min / median / max)", "peak RSS MB (min / med / max)"
  printf "%-22s %8.1f / %7.1f / %7.1f %9.1f / %6.1f / %6.1f\n", "skarvel_first_frame", ptmin, ptmed, ptmax, prmin/1024, prmed/1024, prmax/1024
  printf "%-22s %8.1f / %7.1f / %7.1f %9.1f / %6.1f / %6.1f\n", "floor (SDL2 + JPEG)", ftmin, ftmed, ftmax, frmin/1024, frmed/1024, frmax/1024
  printf "ratio of medians (program / floor): wall %.2f (target <= 1.10), peak RSS %.2f (target <= 1.20)\n", ptmed/ftmed, prmed/frmed
}'
if [ -n "$other" ]; then
  awk -v tmin="$o_tmin" -v tmed="$o_tmed" -v tmax="$o_tmax" -v rmin="$o_rmin" -v rmed="$o_rmed" -v rmax="$o_rmax" \
      -v ftmed="$f_tmed" -v frmed="$f_rmed" -v name="$(basename "$4")" 'BEGIN {
    printf "%-22s %8.1f / %7.1f / %7.1f %9.1f / %6.1f / %6.1f\n", "other program", tmin, tmed, tmax, rmin/1024, rmed/1024, rmax/1024
    printf "ratio of medians (other / floor): wall %.2f, peak RSS %.2f; the other program: %s\n", tmed/ftmed, rmed/frmed, name
  }'
fi
