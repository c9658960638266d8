#!/bin/sh
# The pointer's shapes when the cursor theme is missing or broken: the
# browser comes up and draws, the pointer still turns into a hand over a
# category button and back over the background (X's own cursors stand in),
# and nothing is reported.
#   empty:   XCURSOR_PATH names an empty folder
#   missing: XCURSOR_THEME names a theme that is nowhere
#   broken:  a theme whose cursor files are cut short
# usage: x11_cursor_theme.sh SKARVEL COLLECTION CURSOR_IMAGE CASE
set -u
program="$1"; collection="$2"; cursor_image="$3"; case="$4"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$(readlink -f "$0")")/../e2e/lib.sh"

mkdir "$work/empty" "$work/icons"
case "$case" in
  empty) set -- XCURSOR_PATH="$work/empty" ;;
  missing) set -- XCURSOR_THEME=nowhere-to-be-found ;;
  broken)
    mkdir -p "$work/icons/broken"
    cp -R /usr/share/icons/Adwaita/cursors "$work/icons/broken/"
    find "$work/icons/broken/cursors" -type f -exec truncate -s 60 {} +
    printf '[Icon Theme]\nName=broken\n' > "$work/icons/broken/index.theme"
    set -- XCURSOR_PATH="$work/icons" XCURSOR_THEME=broken ;;
  *) fail "no such case: $case" ;;
esac

mkdir "$work/collection"
cp -R "$collection/." "$work/collection/"
cd "$work/collection"
cp "$program" ./skarvel
env "$@" ./skarvel > "$work/skarvel.log" 2>&1 &
pid=$!
title="^Skarvel rinkinys"
wait_for 30 xdotool search --onlyvisible --name "$title" || fail "the browser window did not appear ($case)"
win=$(xdotool search --onlyvisible --name "$title" | head -n 1)
eval "$(xwininfo -id "$win" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/wx=\1/p; s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/wy=\1/p')"
sleep 0.5
over() {  # client x, y: the pointer's shape there
  xdotool mousemove "$((wx + $1))" "$((wy + $2))"; sleep 0.5
  "$cursor_image" || fail "no cursor to read ($case)"
}
hand=$(over 510 104)
lit_at 470 104 || fail "PATCH is not lit under the pointer ($case): $(pixel 470 104)"
arrow=$(over 400 60)
hand_again=$(over 510 104)
echo "$case: over PATCH $hand, over the background $arrow, over PATCH again $hand_again"
[ "$hand" != "$arrow" ] || fail "the pointer is the same over PATCH and over the background ($case)"
[ "$hand" = "$hand_again" ] || fail "the pointer over PATCH changed from $hand to $hand_again ($case)"
kill -0 "$pid" 2>/dev/null || fail "the program ended ($case)"
[ -s "$work/skarvel.log" ] && fail "the program wrote: $(cat "$work/skarvel.log")"
echo "PASS"
