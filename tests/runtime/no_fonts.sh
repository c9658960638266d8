#!/bin/sh
# With no font anywhere (fontconfig configured with none) the faces the
# program carries draw the window, pixel for pixel as with the system's fonts.
# usage: no_fonts.sh SKARVEL COLLECTION   (run on a display: tests/with-display.sh)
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
mkdir "$work/disc" "$work/home"
cp -R "$collection/." "$work/disc/"
cp "$program" "$work/disc/skarvel"
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$work/cache" > "$work/fonts.conf"
cd "$work/disc"

shot() {  # name, env arguments...
  name="$1"; shift
  env "$@" ./skarvel > "$work/$name.log" 2>&1 &
  pid=$!
  wait_for 30 xdotool search --onlyvisible --class SKARVEL || fail "$name: the window did not appear: $(cat "$work/$name.log")"
  win=$(xdotool search --onlyvisible --class SKARVEL | head -n 1)
  sleep 1
  import -window "$win" "$work/$name.png"
  kill "$pid"; wait "$pid" 2>/dev/null; pid=""
}
shot fonts HOME="$work/home"
shot none HOME="$work/home" FONTCONFIG_FILE="$work/fonts.conf" XDG_DATA_HOME="$work/home" XDG_CONFIG_HOME="$work/home"
[ -z "$(FONTCONFIG_FILE="$work/fonts.conf" fc-list)" ] || fail "the test's configuration still lists fonts"
diff=$(compare -metric AE "$work/fonts.png" "$work/none.png" null: 2>&1)
[ "$diff" = 0 ] || fail "$diff pixels differ without the system's fonts"
# And there is text: the title strip of the first slot holds more than its two plain colours.
colours=$(convert "$work/none.png" -crop 200x20+18+161 -unique-colors txt:- | tail -n +2 | wc -l)
[ "$colours" -gt 8 ] || fail "no text in the first slot ($colours colours)"
grep -qi -E 'error|sanitizer' "$work/none.log" && fail "the program wrote: $(cat "$work/none.log")"
echo PASS
