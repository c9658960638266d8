#!/bin/sh
# `skarvel-tool fix`: what it lists changes nothing; with --write it mends a
# file of mixed encodings line by line, names in the wrong letter case, and
# pictures not at their control's size, keeping each picture as it was.
# usage: fix_cases.sh SKARVEL_TOOL
set -u
tool="$1"
case $tool in /*) ;; *) tool="$(pwd)/$tool" ;; esac
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { printf "FAIL: %s\n" "$*"; [ -n "${msg:-}" ] && printf '%s\n' "--- printed:" "$msg"; exit 1; }
run() { msg=$("$tool" "$@" 2>&1); rc=$?; }
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }
expect() { printf '%s\n' "$msg" | grep -qF -- "$1" || fail "expected a line with: $1"; }
lookup() {
    "$tool" lookup "$c/data/$1" "$2" "$3" 1000 | cut -f2- |
        perl -pe 'chomp; s{\\(x([0-9a-f]{2})|.)}{defined $2 ? chr(hex($2)) : ({t => "\t", r => "\r", n => "\n"}->{$1} // $1)}ge'
}
snapshot() { (cd "$c" && find . -type f -exec md5sum {} + | sort) > "$work/$1"; }
size() { identify -format '%wx%h' "$1"; }

printf '#!/bin/sh\n' > "$work/portable"; chmod +x "$work/portable"; : > "$work/LIBRARIES.txt"
printf 'MZ stands in for the Windows program\n' > "$work/skarvel.exe"
export SKARVEL_PORTABLE_PROGRAM="$work/portable" SKARVEL_WINDOWS_PROGRAM="$work/skarvel.exe"
c="$work/c"
"$tool" new "$c" > /dev/null || fail "new"

# A clean collection: nothing to mend.
run fix "$c"; expect_rc 0; expect "nothing to mend"

# Table of faults: one of each kind.
#   patch.ini: a UTF-8 title and a Windows-1257 one (Žuvėdra), as an editor
#   that saves in one code page leaves a file another editor began.
printf '[file1]\r\npavadinimas=Šaltinis\r\npic_small=SCREENS\\PATCH1.JPG\r\npic_big=none\r\n[file2]\r\npavadinimas=\336uv\353dra\r\npic_small=screens\\patch2.bmp\r\n' > "$c/data/patch.ini"
convert -size 640x480 xc:lime "$c/screens/patch1.jpg"
convert -size 300x300 xc:blue "$c/screens/patch2.bmp"
convert -size 600x120 xc:red "$c/buttons/papildymai.jpg"
cp "$c/buttons/papildymai.jpg" "$work/header.jpg"
snapshot before
run fix "$c"
expect_rc 1
expect "data/patch.ini: mixes UTF-8 (1 line) with Windows-1257 (1 line): to be made UTF-8 line by line"
expect "data/patch.ini [file1] pic_small: \"SCREENS\\PATCH1.JPG\" to be written as on disc, \"screens\\patch1.jpg\""
expect "screens/patch1.jpg: 640x480, shown at 220x165: to be fitted, the picture as it was kept as screens/patch1-original.jpg"
expect "screens/patch2.bmp: 300x300, shown at 220x165: to be fitted as screens/patch2.jpg, the picture as it was kept as screens/patch2.bmp"
expect "buttons/papildymai.jpg: 600x120, shown at 530x100: to be fitted"
expect "5 things to mend: run again with --write"
snapshot after; cmp -s "$work/before" "$work/after" || fail "fix without --write changed the collection"

run fix "$c" --write
expect_rc 0
expect "5 things mended"
iconv -f UTF-8 -t UTF-8 "$c/data/patch.ini" > /dev/null 2>&1 || fail "patch.ini is not UTF-8"
[ "$(lookup patch.ini file1 pavadinimas)" = "Šaltinis" ] || fail "the UTF-8 title: $(lookup patch.ini file1 pavadinimas)"
[ "$(lookup patch.ini file2 pavadinimas)" = "Žuvėdra" ] || fail "the Windows-1257 title: $(lookup patch.ini file2 pavadinimas)"
[ "$(lookup patch.ini file1 pic_small)" = "screens\\patch1.jpg" ] || fail "case: $(lookup patch.ini file1 pic_small)"
[ "$(lookup patch.ini file2 pic_small)" = "screens\\patch2.jpg" ] || fail "bmp: $(lookup patch.ini file2 pic_small)"
[ "$(size "$c/screens/patch1.jpg")" = 220x165 ] || fail "patch1.jpg is $(size "$c/screens/patch1.jpg")"
[ "$(size "$c/screens/patch1-original.jpg")" = 640x480 ] || fail "the original of patch1.jpg is not kept"
[ "$(size "$c/screens/patch2.jpg")" = 220x165 ] || fail "patch2.jpg is $(size "$c/screens/patch2.jpg")"
[ "$(size "$c/screens/patch2.bmp")" = 300x300 ] || fail "patch2.bmp was touched"
[ "$(size "$c/buttons/papildymai.jpg")" = 530x100 ] || fail "the header is $(size "$c/buttons/papildymai.jpg")"
cmp -s "$work/header.jpg" "$c/buttons/papildymai-original.jpg" || fail "the header as it was is not kept"
ls -A "$c/screens" "$c/buttons" | grep -q fitting && fail "a temporary file was left"

# Mended: nothing more to mend, and a second original is never overwritten.
run fix "$c"; expect_rc 0; expect "nothing to mend"
convert -size 100x100 xc:red "$c/buttons/papildymai.jpg"
run fix "$c" --write; expect_rc 0
cmp -s "$work/header.jpg" "$c/buttons/papildymai-original.jpg" || fail "the first original was overwritten"
[ "$(size "$c/buttons/papildymai-original-2.jpg")" = 100x100 ] || fail "the second original is not kept"

for args in "" "$work/none" "$c --bogus" "$c $c"; do
    # shellcheck disable=SC2086
    run fix $args; expect_rc 2
done
echo ok
