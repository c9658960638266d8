#!/bin/sh
# `skarvel DIR`: an installed program (no catalogue beside it) shows the
# collection in DIR as the copy lying in DIR does, pixel for pixel, and
# starts its targets there. Folders it cannot show and a program with no
# collection at all give an error box, the message on stderr and exit 1;
# bad arguments a usage line and exit 2.
# usage: open_folder.sh SKARVEL COLLECTION   (run on a display: tests/with-display.sh)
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
mkdir -p "$work/bin" "$work/media/coll" "$work/stubs"
cp "$program" "$work/bin/skarvel"
cp -R "$collection/." "$work/media/coll/"
make_stub_opener "$work/stubs" "$work/opened.log"
skarvel="$work/bin/skarvel"

for args in "a b" "-x" "--help x" "--version" "- " ; do
  # shellcheck disable=SC2086
  "$skarvel" $args > "$work/out" 2> "$work/err"; status=$?
  [ "$status" = 2 ] || fail "skarvel $args: exit status $status"
  [ "$(cat "$work/err")" = "usage: skarvel [COLLECTION-FOLDER]" ] || fail "skarvel $args: stderr $(cat "$work/err")"
  [ -s "$work/out" ] && fail "skarvel $args: stdout $(cat "$work/out")"
done
# Asked for, the usage goes to stdout and is no failure; nothing opens.
for args in "--help" "-h"; do
  DISPLAY= "$skarvel" $args > "$work/out" 2> "$work/err"; status=$?
  [ "$status" = 0 ] || fail "skarvel $args: exit status $status"
  [ "$(head -n 1 "$work/out")" = "usage: skarvel [COLLECTION-FOLDER]" ] || fail "skarvel $args: stdout $(cat "$work/out")"
  grep -q SKARVEL_SCALE "$work/out" || fail "skarvel $args: the environment is not named"
  [ -s "$work/err" ] && fail "skarvel $args: stderr $(cat "$work/err")"
done

browser() {
  w=$(xdotool search --onlyvisible --class SKARVEL 2>/dev/null | head -n 1)
  [ -n "$w" ] && echo "$w"
}
shot() {  # file: waits for the window and saves it
  wait_for 30 browser || fail "no window: $(cat "$work/err")"
  win=$(browser)
  sleep 1
  import -window "$win" "$1"
}

# The copy lying in the collection, started there.
cp "$program" "$work/media/coll/skarvel"
(cd "$work/media/coll" && exec ./skarvel) 2> "$work/err" &
pid=$!
shot "$work/own.png"
kill "$pid"; wait "$pid" 2>/dev/null; pid=""
rm "$work/media/coll/skarvel"

# The installed program on the collection, started from elsewhere.
(cd / && PATH="$work/stubs:$PATH" exec "$skarvel" "$work/media/coll") 2> "$work/err" &
pid=$!
shot "$work/installed.png"
diff=$(compare -metric AE "$work/own.png" "$work/installed.png" null: 2>&1)
[ "$diff" = 0 ] || fail "$diff pixels differ from the copy in the collection"
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X; wy=$Y
before=$(pixel 350 300)
click_at 118 171
screenshot_shown() { [ "$(pixel 350 300)" != "$before" ]; }
wait_for 5 screenshot_shown || fail "the entry's screenshot did not appear"
# The sample installer runs in the collection and hands its readme to the desktop.
click_at 716 414
wait_for 5 grep -q "^$work/media/coll/.*readme-zaidimai1.txt$\|^readme-zaidimai1.txt$\|readme-zaidimai1.txt$" "$work/opened.log" ||
  fail "installer did not open its readme: $(cat "$work/opened.log" 2>/dev/null)"
kill "$pid"; wait "$pid" 2>/dev/null; pid=""
grep -qi -E 'error|sanitizer' "$work/err" && fail "the program wrote: $(cat "$work/err")"

# What cannot be shown: an error box, the message on stderr, exit status 1
# once the box is closed.
touch "$work/file"
mkdir "$work/empty"
for case in "$work/none|there is no such folder" "$work/file|it is not a folder" \
            "$work/empty|it has no data folder" "|No collection beside the program"; do
  folder="${case%%|*}"; says="${case#*|}"
  if [ -n "$folder" ]; then "$skarvel" "$folder" 2> "$work/err" & else "$skarvel" 2> "$work/err" & fi
  pid=$!
  wait_for 30 browser || fail "$says: no error box: $(cat "$work/err")"
  grep -q "^skarvel: .*$says" "$work/err" || fail "$says: stderr $(cat "$work/err")"
  box=$(browser)
  xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
  n=50; while kill -0 "$pid" 2>/dev/null && [ $n -gt 0 ]; do sleep 0.1; n=$((n - 1)); done
  kill -0 "$pid" 2>/dev/null && fail "$says: still running after the box was closed"
  wait "$pid"; status=$?; pid=""
  [ "$status" = 1 ] || fail "$says: exit status $status"
done
echo PASS
