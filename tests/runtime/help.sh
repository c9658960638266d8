#!/bin/sh
# --help for both programs: the usage on stdout, exit status 0, no display
# needed; the manual pages name what --help names and render without warnings.
# usage: help.sh SKARVEL SKARVEL_TOOL MAN_FOLDER
set -u
skarvel="$1"; tool="$2"; man="$3"
out="$(mktemp)"; err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for case in "$skarvel --help|usage: skarvel [COLLECTION-FOLDER]" "$skarvel -h|usage: skarvel [COLLECTION-FOLDER]" \
            "$tool --help|usage: skarvel-tool lookup FILE SECTION KEY CAPACITY" \
            "$tool -h|usage: skarvel-tool lookup FILE SECTION KEY CAPACITY"; do
  command="${case%%|*}"; first="${case#*|}"
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY $command >"$out" 2>"$err"; status=$?
  [ "$status" = 0 ] || fail "$command: exit status $status"
  [ "$(head -n 1 "$out")" = "$first" ] || fail "$command: stdout begins $(head -n 1 "$out")"
  [ -s "$err" ] && fail "$command: stderr $(cat "$err")"
done
# Called wrongly, the tool's usage is still an error.
"$tool" >"$out" 2>"$err"; status=$?
[ "$status" = 2 ] && [ ! -s "$out" ] && grep -q '^usage: skarvel-tool' "$err" || fail "skarvel-tool alone: status $status"

# What --help names (the environment, the keys), the manual names too.
"$skarvel" --help >"$out"
for word in SKARVEL_SCALE Escape Alt+1 Home Tab; do
  grep -qF "$word" "$out" || fail "skarvel --help does not name $word"
  grep -qF "$word" "$man/skarvel.1" || fail "skarvel(1) does not name $word"
done
for page in skarvel.1 skarvel-tool.1; do
  grep -q -- '\\-\\-help' "$man/$page" || fail "$page does not name --help"
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$man/$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for section in OPTIONS KEYS ENVIRONMENT "EXIT STATUS" FILES; do
  grep -q "^\.SH $section\$" "$man/skarvel.1" || fail "skarvel(1) has no $section section"
done
[ "$failures" -eq 0 ] || exit 1
echo PASS
