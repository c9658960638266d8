#!/bin/sh
# A collection's autorun.sh (as skarvel-tool new writes it) starts the
# collection's own program; when that cannot start it tells the user and
# opens the collection with an installed skarvel. Stubs stand for the
# installed program and for notify-send.
# usage: autorun.sh SKARVEL-TOOL
set -u
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
shell="$(command -v sh)"
c="$work/disc/collection"
"$tool" new "$c" > /dev/null || fail "skarvel-tool new"
c="$(cd "$c" && pwd)"
# Only the stubs and what the script itself needs are on PATH.
mkdir "$work/bin" "$work/notify"
ln -s "$(command -v dirname)" "$work/bin/dirname"
printf '#!/bin/sh\necho "$PWD|$*" >> "%s/installed.log"\n' "$work" > "$work/bin/skarvel"
printf '#!/bin/sh\necho "$*" >> "%s/notified.log"\n' "$work" > "$work/notify/notify-send"
chmod +x "$work/bin/skarvel" "$work/notify/notify-send"
own() {  # what the collection's program is: run (exits 3), no-exec, missing
  rm -f "$c/skarvel"
  case "$1" in
  run) printf '#!/bin/sh\necho "$PWD" > "%s/own.log"\nexit 3\n' "$work" > "$c/skarvel"; chmod +x "$c/skarvel" ;;
  no-exec) printf '#!/bin/sh\nexit 0\n' > "$c/skarvel"; chmod 644 "$c/skarvel" ;;
  missing) ;;
  esac
}
start() {  # PATH; runs autorun.sh from / and records its exit status and stderr
  rm -f "$work"/*.log
  (cd / && PATH="$1" "$shell" "$c/autorun.sh" 2> "$work/stderr.log"); echo $? > "$work/status"
}

# The collection's own program runs in its folder; its exit status is kept.
own run; start "$work/notify:$work/bin"
[ "$(cat "$work/own.log")" = "$c" ] || fail "own program started in $(cat "$work/own.log" 2>/dev/null)"
[ "$(cat "$work/status")" = 3 ] || fail "exit status $(cat "$work/status"), not the program's 3"
[ ! -e "$work/installed.log" ] || fail "the installed program was started too"

# It cannot run (noexec medium): a notification naming the status, then the installed program on the folder.
own no-exec; start "$work/notify:$work/bin"
grep -q "exit status 126" "$work/notified.log" || fail "notification: $(cat "$work/notified.log" 2>/dev/null)"
[ "$(cat "$work/installed.log")" = "$c|$c" ] || fail "installed program: $(cat "$work/installed.log" 2>/dev/null)"
grep -q "^autorun.sh:" "$work/stderr.log" && fail "stderr as well as a notification: $(cat "$work/stderr.log")"

# It is missing, and there is no notify-send: standard error says so.
own missing; start "$work/bin"
grep -q "exit status 127" "$work/stderr.log" || fail "stderr: $(cat "$work/stderr.log")"
[ "$(cat "$work/installed.log")" = "$c|$c" ] || fail "installed program: $(cat "$work/installed.log" 2>/dev/null)"

# Nothing installed either: said so, and the failure's status is the script's.
rm "$work/bin/skarvel"
own no-exec; start "$work/notify:$work/bin"
grep -q "No installed skarvel" "$work/notified.log" || fail "notification: $(cat "$work/notified.log" 2>/dev/null)"
[ "$(cat "$work/status")" = 126 ] || fail "exit status $(cat "$work/status")"
echo PASS
