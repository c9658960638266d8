#!/bin/bash
# A collection whose folder's path is longer than the system takes (4096
# bytes): the program says so, naming the limit, in an error box and on
# stderr, and ends with 1 once the box is closed; both for the copy lying in
# that folder and for the installed program given the folder. (bash: its cd
# goes down a path of any length, one relative step at a time.)
# usage: long_path.sh SKARVEL COLLECTION   (run on a display: tests/with-display.sh)
set -u
program="$1"; collection="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"
cp "$program" "$work/skarvel"

# 22 folders of 200 bytes: 4422 bytes and more.
name=$(printf 'k%.0s' $(seq 1 200))
cd "$work" || fail "no work folder"
for i in $(seq 1 22); do mkdir "$name" && cd "$name" || fail "cannot make folder $i"; done
deep="$(/bin/pwd)"
[ "${#deep}" -gt 4096 ] || fail "the path is only ${#deep} bytes long"
cp -R "$collection/." .
cp "$program" ./skarvel

box() {
  w=$(xdotool search --onlyvisible --class SKARVEL 2>/dev/null | head -n 1)
  [ -n "$w" ] && echo "$w"
}
for how in copy installed; do
  if [ "$how" = copy ]; then ./skarvel 2> "$work/err" & else "$work/skarvel" "$deep" 2> "$work/err" & fi
  pid=$!
  wait_for 10 box || fail "$how: no error box: $(cat "$work/err")"
  grep -q "^skarvel: Cannot open the collection: the path of its folder (.*) is ${#deep} bytes long, and this system takes paths of at most 4096 bytes (PATH_MAX)" "$work/err" ||
    fail "$how: stderr: $(cat "$work/err")"
  xdotool windowfocus --sync "$(box)" 2>/dev/null; xdotool key Return
  n=50; while kill -0 "$pid" 2>/dev/null && [ $n -gt 0 ]; do sleep 0.1; n=$((n - 1)); done
  kill -0 "$pid" 2>/dev/null && fail "$how: still running after the box was closed"
  wait "$pid"; status=$?; pid=""
  [ "$status" = 1 ] || fail "$how: exit status $status"
done
cd "$work" && rm -rf "$name"
echo PASS
