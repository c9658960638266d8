#!/bin/sh
# `skarvel-tool add`: the slot it fills, the files it copies and fits, the
# values as the program then reads them, and its refusals, after which
# nothing has changed.
# usage: add_cases.sh SKARVEL_TOOL CASE
set -u
tool="$1"; case_name="$2"
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { printf "FAIL [%s]: %s\n" "$case_name" "$*"; [ -n "${msg:-}" ] && printf '%s\n' "--- printed:" "$msg"; exit 1; }
run() { msg=$("$tool" "$@" 2>&1); rc=$?; }
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }
expect() { printf '%s\n' "$msg" | grep -qF -- "$1" || fail "expected a line with: $1"; }
# What the program's reader gives for a key, its escapes undone.
lookup() {
    "$tool" lookup "$c/data/$1" "$2" "$3" 1000 | cut -f2- |
        perl -pe 'chomp; s{\\(x([0-9a-f]{2})|.)}{defined $2 ? chr(hex($2)) : ({t => "\t", r => "\r", n => "\n"}->{$1} // $1)}ge'
}
# A stand-in program: add needs a collection, not a program that runs.
printf '#!/bin/sh\n' > "$work/portable"; chmod +x "$work/portable"; : > "$work/LIBRARIES.txt"
printf 'MZ stands in for the Windows program\n' > "$work/skarvel.exe"
export SKARVEL_PORTABLE_PROGRAM="$work/portable" SKARVEL_WINDOWS_PROGRAM="$work/skarvel.exe"
c="$work/c"
"$tool" new "$c" > /dev/null || fail "new"
# Pictures: a wide one in three bands (only the middle band lies in the part
# of 4:3 that is kept), a tall one, a small one, a huge one.
convert -size 100x150 xc:red -size 200x150 xc:lime -size 100x150 xc:blue +append "$work/bands.png"
convert -size 300x900 xc:yellow "$work/tall.gif"
convert -size 40x30 xc:navy "$work/small.bmp"
convert -size 3000x1000 xc:gray "$work/huge.png"
convert -size 800x600 xc:white "$work/big.png"
printf '#!/bin/sh\necho installing\n' > "$work/install.sh"
printf 'not a picture' > "$work/broken.jpg"
size() { identify -format '%wx%h' "$1"; }
colour() { convert "$1" -format "%[fx:int(255*p{$2}.r)],%[fx:int(255*p{$2}.g)],%[fx:int(255*p{$2}.b)]" info:; }
near() {  # colour $1 within 12 of r,g,b $2
    printf '%s %s\n' "$1" "$2" | awk -F'[ ,]' '{ for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d < -12 || d > 12) exit 1 } }'
}
snapshot() { (cd "$c" && find . -type f -exec md5sum {} + | sort) > "$work/$1"; }

case "$case_name" in
fills_slots)
    # Slot 1 holds new's example: the entries go to 2, 3, 4, each in full.
    for n in 2 3 4; do
        if [ "$n" = 2 ]; then
            run add "$c" demo "pavadinimas=Žaidimas $n" kurejas=Studija --screenshot "$work/bands.png" --installer "$work/install.sh"
        else
            run add "$c" demo "pavadinimas=Žaidimas $n" kurejas=Studija --screenshot "$work/bands.png"
        fi
        expect_rc 0
        expect "data/zaidimai.ini (DEMO), slot $n: Žaidimas $n"
        [ "$(lookup zaidimai.ini file$n pavadinimas)" = "Žaidimas $n" ] || fail "slot $n title: $(lookup zaidimai.ini file$n pavadinimas)"
        [ "$(lookup zaidimai.ini file$n pic_small)" = "screens\\zaidimai$n.jpg" ] || fail "slot $n pic_small"
        [ "$(lookup zaidimai.ini file$n leidejas)" = none ] || fail "a key not given is not none"
    done
    [ "$(lookup zaidimai.ini file2 install)" = "setup\\install.sh" ] || fail "install: $(lookup zaidimai.ini file2 install)"
    [ -x "$c/setup/install.sh" ] || fail "the installer lost its executable bit"
    cmp -s "$work/install.sh" "$c/setup/install.sh" || fail "the installer is not a copy"
    [ "$(lookup zaidimai.ini file1 pavadinimas)" = "Pavyzdinis žaidimas" ] || fail "the example in slot 1 was touched"
    [ "$(lookup zaidimai.ini file5 pavadinimas)" = none ] || fail "slot 5 is not left hidden"
    # The screenshot: 220 x 165 JPEG of the middle band; the source kept as the big picture.
    [ "$(size "$c/screens/zaidimai2.jpg")" = 220x165 ] || fail "screenshot is $(size "$c/screens/zaidimai2.jpg")"
    [ "$(head -c 3 "$c/screens/zaidimai2.jpg" | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "screenshot is no JPEG"
    for at in 0,0 219,0 110,82 0,164 219,164; do
        near "$(colour "$c/screens/zaidimai2.jpg" "$at")" 0,255,0 || fail "screenshot at $at is $(colour "$c/screens/zaidimai2.jpg" "$at"), not the middle band"
    done
    [ "$(lookup zaidimai.ini file2 pic_big)" = "big\\zaidimai2.png" ] || fail "pic_big: $(lookup zaidimai.ini file2 pic_big)"
    cmp -s "$work/bands.png" "$c/big/zaidimai2.png" || fail "a big picture that fits is not kept as it is"
    # An installer of the same name is not overwritten.
    run add "$c" demo "pavadinimas=Žaidimas 5" --installer "$work/install.sh"
    expect_rc 1; expect "setup/install.sh exists already"
    [ "$(lookup zaidimai.ini file5 pavadinimas)" = none ] || fail "a refused add filled slot 5"
    # Nothing the check would complain of.
    out=$("$tool" check "$c") || { printf '%s\n' "$out"; fail "check after add"; }
    ;;
pictures)
    # Table: screenshot source | big picture | the big picture's size
    for row in "tall.gif|huge.png|1366x455" "small.bmp|big.png|800x600" "bands.png||400x150"; do
        IFS='|' read -r shot big want <<EOF2
$row
EOF2
        rm -rf "$c" && "$tool" new "$c" > /dev/null
        if [ -n "$big" ]; then run add "$c" software pavadinimas=Programa --screenshot "$work/$shot" --picture "$work/$big"
        else run add "$c" software pavadinimas=Programa --screenshot "$work/$shot"; fi
        expect_rc 0
        [ "$(size "$c/screens/software2.jpg")" = 220x165 ] || fail "$shot: screenshot is $(size "$c/screens/software2.jpg")"
        got=$(lookup software.ini file2 pic_big)
        file="$c/$(printf '%s' "$got" | tr '\\' /)"
        [ "$(size "$file")" = "$want" ] || fail "$shot/$big: big picture $got is $(size "$file"), expected $want"
    done
    # The tall yellow picture is yellow all over; the small one enlarged is navy.
    rm -rf "$c" && "$tool" new "$c" > /dev/null
    run add "$c" patch pavadinimas=Pataisa --screenshot "$work/small.bmp"; expect_rc 0
    near "$(colour "$c/screens/patch2.jpg" 110,82)" 0,0,128 || fail "the small picture enlarged: $(colour "$c/screens/patch2.jpg" 110,82)"
    ;;
full)
    for n in 2 3 4 5 6 7 8; do
        run add "$c" video "pavadinimas=Įrašas $n"; expect_rc 0; expect "slot $n"
    done
    snapshot before
    run add "$c" video "pavadinimas=Devintas" --screenshot "$work/bands.png"
    expect_rc 1
    expect "all 8 slots of data/video.ini (VIDEO) hold entries"
    expect "--slot N"
    snapshot after; cmp -s "$work/before" "$work/after" || fail "a refused add changed the collection"
    # --slot replaces one, and says what it replaced.
    run add "$c" video "pavadinimas=Naujas" --slot 3; expect_rc 0
    expect "it replaces \"Įrašas 3\""
    [ "$(lookup video.ini file3 pavadinimas)" = Naujas ] || fail "--slot 3 did not replace"
    [ "$(lookup video.ini file4 pavadinimas)" = "Įrašas 4" ] || fail "--slot 3 touched slot 4"
    ;;
values)
    # The limits are told, the values written as the reader gives them back.
    long=$(printf 'ž%.0s' $(seq 1 50))  # 100 bytes in UTF-8
    desc=$(printf 'a%.0s' $(seq 1 300))
    run add "$c" shareware "pavadinimas=$long" "aprasymas=$desc" "dydis=  tarpai  " "rusis='kabutės'" "tipas=A&&B"
    expect_rc 0
    expect "note: pavadinimas is 100 bytes in UTF-8: the program keeps the first 79, so \"$(printf 'ž%.0s' $(seq 1 11))\" will not show"
    expect "note: aprasymas is 300 bytes in UTF-8: the program keeps the first 249"
    [ "$(lookup shareware.ini file2 dydis)" = "  tarpai  " ] || fail "blanks at the ends were lost: [$(lookup shareware.ini file2 dydis)]"
    [ "$(lookup shareware.ini file2 rusis)" = "'kabutės'" ] || fail "quotes were lost: [$(lookup shareware.ini file2 rusis)]"
    # A file in Windows-1257 gets its values in Windows-1257.
    printf '[file1]\r\npavadinimas=Pavyzdys\r\n; \376\r\n' > "$c/data/patch.ini"
    run add "$c" patch "pavadinimas=Žuvėdra"; expect_rc 0
    grep -q "$(printf 'pavadinimas=\336uv\353dra\r')" "$c/data/patch.ini" || fail "not written in Windows-1257: $(od -c "$c/data/patch.ini")"
    [ "$(lookup patch.ini file2 pavadinimas)" = "$(printf '\336uv\353dra')" ] || fail "patch.ini file2"
    run add "$c" patch "pavadinimas=Emoji 🙂"; expect_rc 1; expect "has a character Windows-1257 lacks"
    ;;
refusals)
    snapshot before
    # Table: arguments | exit status | message
    mkdir "$work/folder"
    while IFS='|' read -r args want text; do
        # shellcheck disable=SC2086
        run add $args
        expect_rc "$want"; expect "$text"
        snapshot after; cmp -s "$work/before" "$work/after" || fail "add $args changed the collection"
    done <<EOF2
$c|2|give the collection's folder, a category
$c demo kurejas=X|2|give the entry's title
$c games pavadinimas=Abc|2|no category games
$c demo pavadinimas=Abc spalva=raudona|2|no key spalva
$c demo pavadinimas=Abc pavadinimas=Def|2|pavadinimas is given twice
$c demo pavadinimas=Abc --slot 9|2|--slot takes 1 to 8
$c demo pavadinimas=Abc --picture $work/big.png|2|give --screenshot too
$c demo pavadinimas=Abc --bogus|2|unknown option --bogus
$work/none demo pavadinimas=Abc|2|does not exist
$c demo pavadinimas=Ab|1|"Ab" has fewer than 3 bytes
$c demo pavadinimas=Abc --screenshot $work/broken.jpg|1|broken.jpg is not a JPEG picture
$c demo pavadinimas=Abc --screenshot $work/missing.png|1|$work/missing.png
$c demo pavadinimas=Abc --screenshot $work/folder|1|is a folder, not a picture
$c demo pavadinimas=Abc --screenshot $work/install.sh|1|the program reads no picture named so
$c demo pavadinimas=Abc --installer $work/folder|1|is a folder: give the installer's file
EOF2
    ;;
author_path)
    # The README's way of making a collection: new, add a few entries,
    # check, sheet, image.
    rm -rf "$c"
    run new "$c"; expect_rc 0
    printf '#!/bin/sh\necho installing\n' > "$work/zaidimas.sh"
    printf '#!/bin/sh\necho patching\n' > "$work/pataisa.sh"
    run add "$c" demo "pavadinimas=Kosminis nuotykis" "kurejas=Studija" "leidejas=Leidykla" "dydis=120 MB" \
        "rusis=Nuotykiai" "reikalavimai=Linux arba Windows" "aprasymas=Skrydis per žvaigždes." "tipas=Demo" \
        "kurejo_linkas=https://www.example.com/" --screenshot "$work/bands.png" --picture "$work/huge.png" \
        --installer "$work/zaidimas.sh"
    expect_rc 0
    run add "$c" demo "pavadinimas=Antras žaidimas" --screenshot "$work/tall.gif"; expect_rc 0
    run add "$c" patch "pavadinimas=Pataisa 1.1" --screenshot "$work/small.bmp" --installer "$work/pataisa.sh"; expect_rc 0
    run check "$c"; expect_rc 0; expect "no problems"
    run sheet "$c" "$work/sheet.png"; expect_rc 0
    # Eight entries: new's five examples and the three added.
    [ "$(identify -format '%w' "$work/sheet.png")" = 2448 ] || fail "sheet: $(identify -format '%wx%h' "$work/sheet.png")"
    run image "$c" "$work/c.iso"; expect_rc 0
    xorriso -indev "$work/c.iso" -lsdl /setup/zaidimas.sh /screens/zaidimai3.jpg 2>/dev/null | grep -q "^-r-xr-xr-x .*zaidimas.sh" ||
        fail "the image lacks the installer, executable"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "ok [$case_name]"
