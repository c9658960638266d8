#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a short while
# (SKARVEL_FUZZ_SECONDS, 60 by default), starting from the seed corpora in
# fuzz/corpus/. New inputs go to a scratch folder, so the repository's
# corpora stay as they are. Any crash, sanitizer report, leak, timeout or
# running out of memory fails the run and leaves the input in
# BUILD/fuzz-artifacts/. Without clang (or its fuzzer runtime) the runs are
# skipped with a message.
# usage: fuzz-short.sh [BUILD_DIR]     (default build-fuzz)
set -eu
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${SKARVEL_FUZZ_SECONDS:-60}"
jobs="$(nproc)"

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz-short: clang with libFuzzer is not installed; skipping the short fuzz runs"
  exit 0
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSKARVEL_FUZZ=ON -DSKARVEL_TESTS=OFF >/dev/null
targets="fuzz_profile fuzz_picture fuzz_replay_script"
# shellcheck disable=SC2086
cmake --build "$build" -j"$jobs" --target $targets

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
work="$probe"
LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp:print_suppressions=0"
export LSAN_OPTIONS
# The three run side by side: SECONDS of wall time in all, not three times it.
for t in $targets; do
  mkdir -p "$work/$t"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$t-" "$work/$t" "fuzz/corpus/$t" > "$work/$t.log" 2>&1 &
  echo $! > "$work/$t.pid"
done

failed=0
for t in $targets; do
  if wait "$(cat "$work/$t.pid")"; then status=0; else status=$?; fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -n 1)"
  took="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$work/$t.log" | tail -n 1)"
  if [ "$status" -eq 0 ]; then
    echo "fuzz-short: $t: ${runs:-?} executions in ${took:-?} s, nothing found"
  else
    failed=1
    echo "fuzz-short: $t FAILED (exit $status); the input is in $artifacts/ (replay it: $build/fuzz/$t FILE)"
    tail -n 40 "$work/$t.log"
  fi
done
exit "$failed"
