#!/bin/sh
# Plays one scenario script on the headless program and compares what it
# prints (standard output and the exit status) with the expected file beside it.
# usage: run_scenario.sh SKARVEL_TOOL SCRIPT COLLECTION_DIR
# With SKARVEL_REWRITE_EXPECTED=1 the output becomes the expected file, and
# the difference is shown for a person to look at (scripts/rewrite-scenarios.sh).
tool="$1"; script="$2"; collection="$3"
expected="${script%.script}.expected"
if [ "$SKARVEL_REWRITE_EXPECTED" != 1 ]; then
  [ -f "$expected" ] || { echo "missing expected output: $expected"; exit 1; }
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# A script may name another home folder (relative to the collection) in a
# first line "# home: DIR"; the program still runs in the collection, where
# relative picture names resolve.
home=$(sed -n '1s/^# home: //p' "$script")
[ -n "$home" ] || home=.
(cd "$collection" && "$tool" replay --home "$home" "$script"; echo "[exit $?]") > "$out" 2>&1
if [ "$SKARVEL_REWRITE_EXPECTED" = 1 ]; then
  [ -f "$expected" ] || : > "$expected"
  diff -u "$expected" "$out" && exit 0
  cp "$out" "$expected"
  echo "rewrote $expected"
  exit 0
fi
diff -u "$expected" "$out"
