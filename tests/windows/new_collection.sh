#!/bin/sh
# skarvel-tool.exe new lays out what a Windows author needs: skarvel.exe and
# autorun.inf, no autorun.sh while the Linux program is not beside the tool,
# and examples that name .exe installers and an .mp4 video.
# usage: new_collection.sh BUILD_WINDOWS  (skarvel.exe and skarvel-tool.exe
#        in it, WINEPREFIX set; scripts/test-windows.sh runs it)
set -u
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL new_collection (Wine): $*"; exit 1; }
cp "$build/skarvel.exe" "$build/skarvel-tool.exe" "$work/"
(cd "$work" && wine ./skarvel-tool.exe new made) > "$work/said" 2>&1 || fail "$(cat "$work/said")"
c="$work/made"
cmp -s "$c/skarvel.exe" "$build/skarvel.exe" || fail "skarvel.exe is not the program beside the tool"
[ -f "$c/autorun.inf" ] || fail "no autorun.inf"
[ ! -e "$c/autorun.sh" ] || fail "autorun.sh without the Linux program"
grep -q "autorun.sh" "$work/said" && fail "the summary names autorun.sh: $(cat "$work/said")"
for f in zaidimai shareware patch software; do
  grep -aq '^; install=setup\\[a-z]*\.exe' "$c/data/$f.ini" || fail "$f.ini names no .exe installer"
done
grep -aq '^; install=videos\\irasas\.mp4' "$c/data/video.ini" || fail "video.ini names no .mp4 video"
grep -aq '\.sh\|webm' "$c/data/"*.ini && fail "a template names a .sh installer or a WebM video"
# With the Linux program beside the tool, autorun.sh comes along for it.
printf '\177ELF' > "$work/skarvel"
(cd "$work" && wine ./skarvel-tool.exe new both) > "$work/said2" 2>&1 || fail "$(cat "$work/said2")"
[ -f "$work/both/autorun.sh" ] && [ -f "$work/both/skarvel" ] || fail "autorun.sh or skarvel missing beside the Linux program"
echo "PASS new_collection (Wine): $(tr -d '\r' < "$work/said" | sed -n 's/^  \(autorun[^ ]*\).*/\1/p' | tr '\n' ' ')"
