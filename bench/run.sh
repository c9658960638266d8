#!/bin/sh
# Builds the benchmarks (Release, build-bench/) and runs them all: start-up to
# first frame of the program and of the portable program (scripts/build-portable.sh)
# against the floor, then the micro-benchmarks and the slot click in a real
# window (bench/window-clicks.sh), five repetitions
# each (min, median and max of the five are printed). Everything goes to the
# terminal and to build-bench/bench-results.txt.
#
#   sh bench/run.sh [STARTUP_RUNS] [OTHER_FIRST_FRAME]
#
# OTHER_FIRST_FRAME: a skarvel_first_frame from another build (a copy kept
# from before a change), timed in the same start-up runs.
set -eu
other=""
if [ -n "${2:-}" ]; then other="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"; fi
cd "$(dirname "$0")/.."
build=build-bench
runs="${1:-30}"
out="$build/bench-results.txt"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKARVEL_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target skarvel_first_frame skarvel_floor \
  skarvel_bench_profile skarvel_bench_ui skarvel_bench_decode >/dev/null
# The portable program's start-up build, timed in the same runs (it needs
# root for its Debian 11 root: sudo is asked for otherwise).
sh scripts/build-portable.sh >/dev/null
export PORTABLE_FIRST_FRAME=build-portable/skarvel_first_frame

micro() {
  # CPU time is the figure to read on a busy machine; the table also has wall time.
  "$build/bench/$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$build/$1.csv" --benchmark_out_format=csv 2>&1 |
    grep -v -E '_(mean|stddev|cv) '
}

# Ratios the targets speak of, from the medians in a benchmark's CSV output.
# CPU time is taken, in nanoseconds.
ratios() {
  awk -F, '
    function ns(v, unit) { return unit == "us" ? v * 1e3 : unit == "ms" ? v * 1e6 : unit == "s" ? v * 1e9 : v }
    $1 == "name" { for (i = 1; i <= NF; i++) { h = $i; gsub(/"/, "", h); col[h] = i }; next }
    $1 ~ /_median"?$/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
      cpu[name] = ns($col["cpu_time"], $col["time_unit"])
      if ("px" in col && $col["px"] != "") px[name] = $col["px"]
    }
    END {
      for (n in cpu) if (n ~ /^BM_LookupCached\//) {
        u = n; sub(/Cached/, "Uncached", u)
        if (u in cpu) printf "  %-32s uncached / cached = %.0f x\n", substr(n, 4), cpu[u] / cpu[n]
      }
      for (n in px) printf "  %-32s %.2f ns per pixel\n", substr(n, 4), cpu[n] / px[n]
    }' "$1" | sort
}

{
  echo "Skarvel benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  bash bench/startup.sh "$build" "$runs" 3 ${other:+"$other"}
  echo
  micro skarvel_bench_profile
  ratios "$build/skarvel_bench_profile.csv"
  echo
  micro skarvel_bench_ui
  echo
  # The same click in a real window (Xvfb), with big screenshots.
  sh bench/window-clicks.sh 5
  echo
  micro skarvel_bench_decode
  ratios "$build/skarvel_bench_decode.csv"
} 2>&1 | tee "$out"
echo "Written to $out"
