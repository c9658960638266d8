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
# the ratios to the floor's run of the same round. Both programs print marks
# on the way to their first frame (bench/start_marks.h): the time to content
# is from wine's start to the first frame painted, and the marks show where
# the time goes, step by step.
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
# The programs built for the benchmark print their marks on the way to the first frame.
export SKARVEL_START_MARKS=1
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
  # The program's own marks, as milliseconds from the start of wine (the
  # process's CPU time beside them), and the end of wine after its first frame.
  awk -v name="$name" -v round="$round" -v start="${start//[.,]/}" -v end="${end//[.,]/}" '
    $1 == "mark" { printf "%s %s %s %.3f %.3f\n", name, round, $2, ($3 - start) / 1000, $4 / 1000 }
    END { printf "%s %s end %.3f 0\n", name, round, (end - start) / 1000 }' "$work/out" >>"$work/marks"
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
: >"$work/marks"
# Every order of the programs in turn, round after round: a program's start
# can meet what the one before it left behind (the X server and Wine's
# desktop still busy with its windows going), so none may always follow the
# same one. A short pause lets most of that settle.
if [ "$count" = 2 ]; then orders=("0 1" "1 0"); else orders=("0 1 2" "1 2 0" "2 0 1" "0 2 1" "2 1 0" "1 0 2"); fi
for i in $(seq "$runs"); do
  for j in ${orders[$((i % ${#orders[@]}))]}; do
    sleep 0.1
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

echo "Windows start-up to content under $(wine --version): $runs runs each, the programs in every order in turn, after $warmup warm-up runs each (Xvfb $display, warm wineserver)"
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
# Time to content: from the start of wine to the first frame painted, by the
# program's own clock; the rest of the wall time is leaving.
if awk '$3 == "painted" { found = 1 } END { exit !found }' "$work/marks"; then
  echo "Time to content (wine's start to the first frame painted), ratios to the floor in the same round:"
  for k in $(seq 0 $((count - 1))); do
    [ "${names[$k]}" = floor ] && continue
    read -r tmin tmed tmax <<<"$(awk -v name="${names[$k]}" '
      $3 == "painted" && $1 == name { a[$2] = $4 } $3 == "painted" && $1 == "floor" { f[$2] = $4 }
      END { for (r in a) if (r in f && f[r] > 0) print a[r] / f[r] }' "$work/marks" | mmm)"
    [ -n "$tmin" ] && printf "%-22s %6.2f /%6.2f /%6.2f\n" "${labels[$k]}" "$tmin" "$tmed" "$tmax"
  done
  echo "Marks, median ms from wine's start (wall) and of CPU time, step by step:"
  for k in $(seq 0 $((count - 1))); do
    awk -v name="${names[$k]}" '$1 == name && $3 != "end" && $3 != "created" { if (!($3 in seen)) { seen[$3] = 1; order[++n] = $3 } }
      END { for (i = 1; i <= n; ++i) print order[i] }' "$work/marks" >"$work/order"
    [ -s "$work/order" ] || continue
    printf "%s\n" "${labels[$k]}"
    for mark in created $(cat "$work/order") end; do
      wall="$(awk -v name="${names[$k]}" -v m="$mark" '$1 == name && $3 == m { print $4 }' "$work/marks" | mmm)"
      cpu="$(awk -v name="${names[$k]}" -v m="$mark" '$1 == name && $3 == m { print $5 }' "$work/marks" | mmm)"
      read -r _ wmed _ <<<"$wall"
      read -r _ cmed _ <<<"$cpu"
      case "$mark" in created|end) cmed="" ;; esac
      printf "  %-10s %8.1f %8s\n" "$mark" "$wmed" "$cmed"
    done
  done
fi
[ -n "$other" ] && echo "other program: $4"
exit 0
