#!/bin/sh
# `skarvel-tool new`: the collection it lays out carries the program, is read
# by the program as meant (one example entry per category, the other slots
# hidden), passes the check, and starts from autorun.sh's folder. Also the
# refusals and usage errors of both new and check.
# usage: new_cases.sh SKARVEL_TOOL SKARVEL PORTABLE_PROGRAM
set -u
tool="$1"; program="$2"; portable="$3"
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { printf "FAIL: %s\n" "$*"; exit 1; }

# A collection carries the portable build when there is one, else a stripped
# copy of this build; the output says which, and where it came from.
# The portable build carries its libraries, and their notices go with it.
printf '#!/bin/sh\n# stands in for the portable build\n' > "$work/portable"
chmod +x "$work/portable"
printf 'notices of the libraries linked in\n' > "$work/LIBRARIES.txt"
printf 'MZ stands in for the Windows program\n' > "$work/skarvel.exe"
SKARVEL_PORTABLE_PROGRAM="$work/portable" SKARVEL_WINDOWS_PROGRAM="$work/skarvel.exe" "$tool" new "$work/with-portable" > "$work/portable.out" || fail "new with a portable build exited $?"
cmp -s "$work/portable" "$work/with-portable/skarvel" || fail "the portable build was not laid out"
grep -q "^The program is the portable build: $work/portable\$" "$work/portable.out" || fail "new did not say it laid out the portable build: $(cat "$work/portable.out")"
cmp -s "$work/LIBRARIES.txt" "$work/with-portable/LIBRARIES.txt" || fail "the portable build's notices were not laid out beside it"
grep -qF "  LIBRARIES.txt the notices of the libraries the program carries, from $work/LIBRARIES.txt" "$work/portable.out" ||
    fail "new did not say it laid out the notices: $(cat "$work/portable.out")"
"$tool" check "$work/with-portable" > "$work/check.out" || { cat "$work/check.out"; fail "the notices upset the check"; }
# Without its notices the portable build is not laid out.
mkdir "$work/bare"
cp "$work/portable" "$work/bare/portable"
SKARVEL_PORTABLE_PROGRAM="$work/bare/portable" "$tool" new "$work/no-notices" > /dev/null 2> "$work/no-notices.err" &&
    fail "new with a portable build without its notices succeeded"
grep -q "LIBRARIES.txt" "$work/no-notices.err" || fail "new did not say the notices are missing: $(cat "$work/no-notices.err")"
[ -e "$work/no-notices" ] && fail "new with a portable build without its notices made the folder"
SKARVEL_PORTABLE_PROGRAM="$work/none" "$tool" new "$work/no-portable" > /dev/null 2>&1 && fail "new with a missing portable build succeeded"
[ -e "$work/no-portable" ] && fail "new with a missing portable build made the folder"

c="$work/nowa/kolekcija"
"$tool" new "$c" > "$work/new.out" || fail "new exited $?"

# The program, the catalogue, the buttons and autorun.sh.
[ -x "$c/skarvel" ] || fail "no executable program"
from=$(sed -n 's/^The program is [^:]*: \(.*\)$/\1/p' "$work/new.out")
cmp -s "$from" "$c/skarvel" || fail "the program is not a copy of $from: $(cat "$work/new.out")"
# Left to itself in a build tree, the tool lays out the portable build when
# it has been made, else this build's stripped copy; either has no symbols.
if [ -f "$portable" ]; then
    grep -qxF "The program is the portable build: $portable" "$work/new.out" ||
        fail "the portable build $portable was not laid out: $(cat "$work/new.out")"
    cmp -s "$(dirname "$portable")/LIBRARIES.txt" "$c/LIBRARIES.txt" || fail "the portable build's notices were not laid out"
else
    grep -q "^The program is a stripped copy" "$work/new.out" || fail "no stripped copy: $(cat "$work/new.out")"
    # This build links the machine's libraries: it has no notices to carry.
    [ -e "$c/LIBRARIES.txt" ] && fail "the copy of this build came with LIBRARIES.txt"
fi
readelf -S "$c/skarvel" | grep -q -E '\.symtab|\.debug' && fail "the program laid out is not stripped"
if grep -q "^The program is a stripped copy" "$work/new.out"; then
    readelf -S "$c/skarvel" | grep -q -E '\.symtab|\.debug' && fail "the copy of this build is not stripped"
    strip -o "$work/stripped" "$program" && cmp -s "$work/stripped" "$c/skarvel" || fail "the copy is not $program stripped"
fi
for f in data.ini zaidimai.ini shareware.ini patch.ini software.ini video.ini; do
    [ -f "$c/data/$f" ] || fail "no data/$f"
    # UTF-8 without a byte-order mark, with CRLF: every line ends in CR LF.
    [ "$(grep -c "$(printf '\r')\$" "$c/data/$f")" = "$(wc -l < "$c/data/$f")" ] || fail "data/$f: not CRLF"
    iconv -f UTF-8 -t UTF-8 "$c/data/$f" > /dev/null 2>&1 || fail "data/$f: not UTF-8"
    [ "$(head -c 3 "$c/data/$f" | od -An -tx1 | tr -d ' ')" != efbbbf ] || fail "data/$f: starts with a byte-order mark"
done
grep -q "Pavyzdinis žaidimas" "$c/data/zaidimai.ini" || fail "zaidimai.ini: not UTF-8"
for b in zaidimai papildymai programos vaizdas demo demo_red shareware shareware_red patch patch_red \
         software software_red video video_red; do
    [ -s "$c/buttons/$b.jpg" ] || fail "no buttons/$b.jpg"
done
[ -x "$c/autorun.sh" ] || fail "autorun.sh is not executable"
head -1 "$c/autorun.sh" | grep -qx '#!/bin/sh' || fail "autorun.sh: no #!/bin/sh"
# autorun.inf lies only beside the skarvel.exe it names: with a Windows
# program found, it is laid out and Windows starts it, with CRLF line ends as
# Windows writes them; without one there is no autorun.inf, and new says so.
if [ -f "$c/skarvel.exe" ]; then
    grep -q "^open=skarvel.exe$(printf '\r')\$" "$c/autorun.inf" || fail "autorun.inf does not start skarvel.exe: $(cat "$c/autorun.inf")"
else
    [ -e "$c/autorun.inf" ] && fail "autorun.inf without skarvel.exe"
fi
printf 'MZ stands in for the Windows program\n' > "$work/skarvel.exe"
SKARVEL_WINDOWS_PROGRAM="$work/skarvel.exe" "$tool" new "$work/both" > "$work/both.out" || fail "new with a Windows program exited $?"
cmp -s "$work/skarvel.exe" "$work/both/skarvel.exe" || fail "the Windows program was not laid out"
grep -q "^open=skarvel.exe$(printf '\r')\$" "$work/both/autorun.inf" || fail "no autorun.inf beside skarvel.exe"
grep -qF "autorun.inf   the same on Windows" "$work/both.out" || fail "new did not name autorun.inf: $(cat "$work/both.out")"
SKARVEL_WINDOWS_PROGRAM="$work/no-such.exe" "$tool" new "$work/linux-only" > "$work/linux-only.out" || fail "new without a Windows program exited $?"
[ -e "$work/linux-only/autorun.inf" ] && fail "autorun.inf laid out without skarvel.exe"
[ -e "$work/linux-only/skarvel.exe" ] && fail "a missing Windows program was laid out"
grep -qF "the same on Windows" "$work/linux-only.out" && fail "new named an autorun.inf it did not write"
grep -q "^No Windows program was found" "$work/linux-only.out" || fail "new did not say the collection is Linux only: $(cat "$work/linux-only.out")"
# Programs of two versions: told from the version mark each carries; one
# without a mark (an older build) is not judged.
printf '#!/bin/sh\n# skarvel-version:0.1.0;\n' > "$work/both/skarvel"; chmod +x "$work/both/skarvel"
printf 'MZ skarvel-version:0.2.0; \n' > "$work/both/skarvel.exe"
out=$("$tool" check "$work/both")
printf '%s\n' "$out" | grep -qF "skarvel.exe: warning: skarvel.exe is version 0.2.0 and skarvel version 0.1.0" || fail "versions: $out"
printf 'MZ skarvel-version:0.1.0; \n' > "$work/both/skarvel.exe"
out=$("$tool" check "$work/both")
printf '%s\n' "$out" | grep -q "is version" && fail "one version taken for two: $out"
# The real program carries its mark.
grep -q "skarvel-version:[0-9.]*;" "$program" || fail "$program has no version mark"
# A collection with the Windows program alone, or with an autorun.inf naming
# a program it lacks, or an empty program.
rm "$work/both/skarvel"
out=$("$tool" check "$work/both")
printf '%s\n' "$out" | grep -q "^skarvel.exe: warning: the collection carries the Windows program only" || fail "Windows only: $out"
rm "$work/both/skarvel.exe"
out=$("$tool" check "$work/both")
printf '%s\n' "$out" | grep -qF 'autorun.inf:2: error: it starts "skarvel.exe", which the collection lacks' || fail "autorun.inf: $out"
: > "$work/both/skarvel.exe"
out=$("$tool" check "$work/both")
printf '%s\n' "$out" | grep -qF 'skarvel.exe: error: the program is empty (0 bytes)' || fail "empty program: $out"

# autorun.sh starts the program from its own folder, wherever it is called from.
mv "$c/skarvel" "$work/real-skarvel"
printf '#!/bin/sh\npwd > "%s/started-in"\n' "$work" > "$c/skarvel"
chmod +x "$c/skarvel"
(cd / && sh "$c/autorun.sh") || fail "autorun.sh failed"
[ "$(cat "$work/started-in")" = "$(cd "$c" && pwd)" ] || fail "autorun.sh started the program in $(cat "$work/started-in")"
mv "$work/real-skarvel" "$c/skarvel"

# The check finds nothing but what it says of the programs this build tree
# has to lay out: no Windows program unless scripts/build-windows.sh ran, and
# this build's own program unless the portable one was built.
out=$("$tool" check "$c"); rc=$?
others=$(printf '%s\n' "$out" | grep -v -e '^skarvel: warning: the collection carries the Linux program only' \
    -e '^skarvel: warning: the Linux program is not the portable one' -e '^no problems' -e '^[0-9] problems\{0,1\} (0 errors')
[ -z "$others" ] || { printf '%s\n' "$out"; fail "check of a new collection found: $others"; }
if [ -f "$c/skarvel.exe" ]; then
    printf '%s\n' "$out" | grep -q "Linux program only" && fail "check missed skarvel.exe"
else
    printf '%s\n' "$out" | grep -q "^skarvel: warning: the collection carries the Linux program only" ||
        fail "check did not say the collection runs on Linux only: $out"
fi
if grep -q "^The program is a stripped copy" "$work/new.out"; then
    printf '%s\n' "$out" | grep -q "^skarvel: warning: the Linux program is not the portable one" ||
        fail "check took this build's program for the portable one: $out"
fi

# The program reads it as meant: the example in slot 1, slots 2 to 8 hidden, in every category.
printf 'dump\nclick drivers\ndump\nclick game1\ndump\n' > "$work/look.script"
(cd "$c" && "$tool" replay --home . "$work/look.script") > "$work/look.out" 2>&1 || { cat "$work/look.out"; fail "replay"; }
grep -q '^caption: "Mano rinkinys"' "$work/look.out" || fail "caption not from data.ini"
grep -q '^game1 visible=1 .*text="Pavyzdinis žaidimas"' "$work/look.out" || fail "no example game in slot 1"
grep -q '^game1 visible=1 .*text="Pavyzdinis vaizdo įrašas"' "$work/look.out" || fail "no example video in slot 1"
for n in 2 3 4 5 6 7 8; do
    [ "$(grep -c "^game$n visible=0 " "$work/look.out")" = 3 ] || fail "slot $n not hidden"
done
grep -q '^kurejas visible=1 .*text="Jūsų studija"' "$work/look.out" || fail "example entry's details not shown"
grep -q '^screenshot visible=0 ' "$work/look.out" || fail "screenshot of the example not hidden"

# Refusals: a folder with something in it, a file; nothing is touched.
"$tool" new "$c" > /dev/null 2>&1; rc=$?
[ "$rc" = 1 ] || fail "new into a full folder exited $rc"
: > "$work/file"
"$tool" new "$work/file" > /dev/null 2>&1; rc=$?
[ "$rc" = 1 ] || fail "new onto a file exited $rc"
[ ! -s "$work/file" ] || fail "new wrote into a file"
mkdir "$work/empty"
"$tool" new "$work/empty" > /dev/null || fail "new into an empty folder failed"

# Usage errors: exit status 2.
for args in "new" "new a b" "new -x" "check" "check a b" "check -x" "check $work/missing" "check $work/file"; do
    # shellcheck disable=SC2086
    "$tool" $args > /dev/null 2>&1; rc=$?
    [ "$rc" = 2 ] || fail "skarvel-tool $args exited $rc, expected 2"
done
echo ok
