#!/bin/sh
# Plays one scenario script on the headless program and compares what it
# prints (standard output and the exit status) with the expected file beside it.
# usage: run_scenario.sh SKARVEL_TOOL SCRIPT COLLECTION_DIR
tool="$1"; script="$2"; collection="$3"
expected="${script%.script}.expected"
[ -f "$expected" ] || { echo "missing expected output: $expected"; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
# A script may name another home folder (relative to the collection) in a
# first line "# home: DIR"; the program still runs in the collection, where
# relative picture names resolve.
home=$(sed -n '1s/^# home: //p' "$script")
[ -n "$home" ] || home=.
(cd "$collection" && "$tool" replay --home "$home" "$script"; echo "[exit $?]") > "$out" 2>&1
diff -u "$expected" "$out"
