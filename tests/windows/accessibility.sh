#!/bin/sh
# The Windows program's windows through Active Accessibility under Wine: a
# client (msaa_client.exe) finds the browser, walks its tree, does a list
# item's default action and waits for the entry's details in the tree.
# usage: accessibility.sh SKARVEL.EXE MSAA_CLIENT.EXE COLLECTION
#        (WINEPREFIX set; scripts/test-windows.sh runs it)
set -u
if [ -z "${DISPLAY:-}" ]; then
  exec sh "$(dirname "$(readlink -f "$0")")/../with-display.sh" -s "-screen 0 1024x768x24" sh "$0" "$@"
fi
exe="$1"; client="$2"; collection="$3"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp -R "$collection/." "$work/"
cp "$exe" "$work/skarvel.exe"
cd "$work"
wine ./skarvel.exe > "$work/program.log" 2>&1 &
pid=$!
# The second entry: its genre shows once its default action has been done.
timeout 120 wine "$client" "Bandomasis rinkinys" "Antras" "Arkada"
status=$?
kill -0 "$pid" 2>/dev/null || { echo "FAIL the program ended: $(cat "$work/program.log")"; status=1; }
exit $status
