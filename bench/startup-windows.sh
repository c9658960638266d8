#!/bin/bash
# Windows start-up to content under Wine: skarvel_first_frame.exe (the program,
# leaving after its first frame) against skarvel_floor.exe (a plain Win32
# program that decodes the background picture with WIC and paints it and a
# line of text with GDI, then leaves), run alternately on one virtual display
# with a warm wineserver, after warm-up runs. Each run is timed from the start
# of wine to its end: Wine's own start and end are in both alike.
#
#   bash bench/startup-windows.sh [BUILD_DIR] [RUNS] [WARMUP] [OTHER_FIRST_FRAME_EXE]
#
# OTHER_FIRST_FRAME_EXE, such as skarvel_first_frame.exe of an earlier build,
# is timed in the same rounds, so that before and after meet the same spells
# of a busy machine. Every program is stripped, as the program ships.
# BUILD_DIR: a Windows build configured with -DSKARVEL_BENCH=ON
# (SKARVEL_BUILD_WINDOWS=build-windows-bench sh scripts/build-windows.sh
# -DSKARVEL_BENCH=ON). The Wine prefix is the test script's, made if missing.
# Prints min, median and max of wall time, CPU time (user + system of the
# wine process tree, from bash's clock of its children) and peak RSS, and of
# the ratios to the floor's run of the same round.
set -eu
if [ -n "${4:-}" ]; then other="$(cd "$(dirname "$4")" && pwd)/$(basename "$4")"; else other=""; fi
cd "$(dirname "$0")/.."
build="${1:-build-windows-bench}"
runs="${2:-20}"
warmup="${3:-3}"
program="$build/skarvel_first_frame.exe"
floor="$build/skarvel_floor.exe"
for f in "$program" "$floor"; do
  [ -f "$f" ] || { echo "startup-windows.sh: $f is missing; build with -DSKARVEL_BENCH=ON" >&2; exit 1; }
done
export WINEPREFIX="${WINEPREFIX:-$(pwd)/$build/wine-prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i > /dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
fi

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/sample"
cp -R sample/collection/. "$work/sample/"
x86_64-w64-mingw32-strip -o "$work/sample/skarvel_first_frame.exe" "$program"
x86_64-w64-mingw32-strip -o "$work/sample/skarvel_floor.exe" "$floor"
[ -n "$other" ] && x86_64-w64-mingw32-strip -o "$work/sample/other_first_frame.exe" "$other"
cp assets/fonas.jpg "$work/sample/floor.jpg"

display=""
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "startup-windows.sh: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.05
done
export DISPLAY="$display"
cd "$work/sample"
# The wineserver stays up between runs, as it does on a desktop with Wine.
wineserver -p > /dev/null 2>&1
wine cmd /c exit > /dev/null 2>&1 || true

# One timed run: appends "name round wall_ms cpu_ms peak_kb" to $work/runs.
run_once() {
  local name="$1" round="$2"
  shift 2
  local start end cpu
  start="$EPOCHREALTIME"
  if ! { time /usr/bin/time -f "%M" -o "$work/rss" wine "$@" >"$work/out" 2>"$work/err"; } 2>"$work/cpu"; then
    echo "startup-windows.sh: $name failed:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  end="$EPOCHREALTIME"
  # A run that painted nothing is not timed.
  grep -q '^painted' "$work/out" || { echo "startup-windows.sh: $name did not paint: $(cat "$work/err")" >&2; exit 1; }
  local us=$(( 10#${end//[.,]/} - 10#${start//[.,]/} ))
  cpu="$(awk '{ printf "%.3f", ($1 + $2) * 1000 }' "$work/cpu")"
  echo "$name $round $((us / 1000)).$(printf '%03d' $((us % 1000))) $cpu $(tail -n 1 "$work/rss")" >>"$work/runs"
}

names=(program floor)
paths=("./skarvel_first_frame.exe" "./skarvel_floor.exe floor.jpg")
labels=("skarvel_first_frame" "floor (Win32 + WIC)")
if [ -n "$other" ]; then
  names+=(other)
  paths+=("./other_first_frame.exe")
  labels+=("other program")
fi
count=${#names[@]}
TIMEFORMAT='%3U %3S'
for _ in $(seq "$warmup"); do
  for k in $(seq 0 $((count - 1))); do run_once warmup 0 ${paths[$k]}; done
done
: >"$work/runs"
for i in $(seq "$runs"); do
  for k in $(seq 0 $((count - 1))); do
    j=$(((i + k) % count))
    run_once "${names[$j]}" "$i" ${paths[$j]}
  done
done

mmm() {
  sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s %s %s\n", v[1], m, v[NR] }'
}
column() { awk -v name="$1" -v col="$2" '$1 == name { print $col }' "$work/runs"; }
ratio_column() {
  awk -v name="$1" -v col="$2" '
    $1 == name { a[$2] = $col } $1 == "floor" { f[$2] = $col }
    END { for (r in a) if (r in f && f[r] > 0) print a[r] / f[r] }' "$work/runs"
}

echo "Windows start-up to content under $(wine --version): $runs runs each, alternating, after $warmup warm-up runs each (Xvfb $display, warm wineserver)"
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
echo "(goal for the program: wall <= 1.20 of the floor)"
[ -n "$other" ] && echo "other program: $4"
exit 0
