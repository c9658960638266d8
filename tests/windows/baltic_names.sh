#!/bin/sh
# File names in Windows-1257 and in UTF-8 reach the file system as the same
# letters on both systems: the scenario collection with its screenshot and
# big picture renamed to Lithuanian names on disc (UTF-8, as a Linux disc
# or Wine's drive holds them), named in the catalogue once in Windows-1257
# bytes (a catalogue saved on a Baltic Windows) and once in UTF-8. Both tools
# must load both pictures, and print the same.
# usage: baltic_names.sh LINUX_TOOL WINDOWS_TOOL COLLECTION
set -u
linux="$1"; windows="$2"; collection="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -R "$collection/." "$work/"
mv "$work/screens/one.jpg" "$work/screens/žaidimas.jpg"
mv "$work/big/one.jpg" "$work/big/didelė.jpg"
# "ž" is 0xFE in Windows-1257; the big picture's name stays UTF-8.
sed -i "s|^pic_small=screens\\\\one.jpg|pic_small=screens\\\\$(printf '\376')aidimas.jpg|; s|^pic_big=big\\\\one.jpg|pic_big=big\\\\didelė.jpg|" \
  "$work/data/zaidimai.ini"
grep -q "$(printf '\376')aidimas" "$work/data/zaidimai.ini" || { echo "FAIL: the catalogue was not rewritten"; exit 1; }
printf 'click game1\nclick screenshot\ndump\n' > "$work/script"
(cd "$work" && "$linux" replay "$work/script"; echo "[exit $?]") > "$work/linux.out" 2>&1
(cd "$work" && "$windows" replay "$work/script"; echo "[exit $?]") > "$work/windows.out" 2>&1
grep -q '^error' "$work/linux.out" && { echo "FAIL: the Linux tool did not load them:"; grep '^error' "$work/linux.out"; exit 1; }
grep -q '^big_pic_show visible=1 .* size=640x480' "$work/linux.out" || { echo "FAIL: no big picture"; exit 1; }
if ! cmp -s "$work/linux.out" "$work/windows.out"; then
  echo "FAIL: the Windows tool differs:"; diff "$work/linux.out" "$work/windows.out" | head -n 20; exit 1
fi
echo "PASS baltic file names (Wine): Windows-1257 and UTF-8 names load the same pictures"
