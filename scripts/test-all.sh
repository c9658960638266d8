#!/bin/sh
# Builds Skarvel and runs every test; builds the portable program and tries
# it in minimal roots of Debian 11, 12 and 13; then builds the tests again with the
# address and undefined-behaviour sanitizers and runs them there (any report
# fails); then runs each fuzz target for a short while (when clang is there).
# After the first build, the Windows build runs its tests under Wine
# (scripts/test-windows.sh).
# The build folders can be named with SKARVEL_BUILD, SKARVEL_BUILD_ASAN and
# SKARVEL_BUILD_FUZZ (default build, build-asan, build-fuzz).
set -e
cd "$(dirname "$0")/.."
jobs="$(nproc)"
build="${SKARVEL_BUILD:-build}"
build_asan="${SKARVEL_BUILD_ASAN:-build-asan}"
build_fuzz="${SKARVEL_BUILD_FUZZ:-build-fuzz}"

# The portable program is built in a Debian 11 root and tried in minimal
# Debian 11, 12 and 13 roots, all kept in $build/roots for the next run (made
# again when their scripts or package lists change). Making them the first
# time is mostly downloading: it runs while this machine's build compiles.
# Needs root (debootstrap, chroot): through sudo otherwise.
mkdir -p "$build/roots"
SKARVEL_ROOTS="$build/roots" sh scripts/build-portable.sh --prepare >"$build/roots/prepare-build.log" 2>&1 &
prepare_build=$!
SKARVEL_ROOTS="$build/roots" sh scripts/test-portable.sh --prepare >"$build/roots/prepare-run.log" 2>&1 &
prepare_run=$!
# Nothing of them outlives a failure.
trap 'wait' EXIT
prepared() {  # pid, log
  wait "$1" && return 0
  cat "$2"
  echo "test-all.sh: making the Debian roots failed (log: $2)" >&2
  exit 1
}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
# Before the tests: the package and skarvel-tool new carry the portable program.
prepared "$prepare_build" "$build/roots/prepare-build.log"
SKARVEL_ROOTS="$build/roots" sh scripts/build-portable.sh
ctest --test-dir "$build" --output-on-failure -j"$jobs"
prepared "$prepare_run" "$build/roots/prepare-run.log"
SKARVEL_ROOTS="$build/roots" sh scripts/test-portable.sh "$build/app/skarvel"

# The Windows programs, cross-built and run under Wine; their window is
# compared with the Linux program's just built.
SKARVEL_BUILD="$build" sh scripts/test-windows.sh

# The sanitizer build. The package test is left out: it inspects the layout
# of the Debian package, which the normal build's test covers; a package of
# sanitized programs is nothing anybody installs.
# Leak reports need whole stacks to tell the libraries' own start-up leaks
# (tests/lsan.supp) from ours, hence the slower unwinding on every allocation.
cmake -S . -B "$build_asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARVEL_SANITIZE=ON >/dev/null
cmake --build "$build_asan" -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=0:halt_on_error=1" \
LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$build_asan" --output-on-failure -j"$jobs" -LE '^package$'

sh scripts/fuzz-short.sh "$build_fuzz"
