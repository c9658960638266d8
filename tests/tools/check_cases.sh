#!/bin/sh
# `skarvel-tool check` on the sample collection, on the scenario collection and
# on copies of the sample collection broken in one way each: every problem is
# reported at its file and line, and the check never changes a file.
# usage: check_cases.sh SKARVEL_TOOL SAMPLE_DIR SCENARIO_DIR CASE
set -u
tool="$1"; sample="$2"; scenario="$3"; case_name="$4"
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c="$work/c"

fail() { printf "FAIL [%s]: %s\n" "$case_name" "$*"; [ -n "${out:-}" ] && printf '%s\n' "--- check printed:" "$out"; exit 1; }

fresh() { cp -R "$sample/." "$c" || fail "cannot copy $sample"; }

# line_of FILE SECTION KEY: the line of KEY in the first [SECTION] of FILE
# (KEY empty: the section's own line).
line_of() {
    awk -v s="[$2]" -v k="$3" '
        { sub(/\r$/, "") }
        $0 == s && !done { if (k == "") { print NR; exit } ins = 1; next }
        /^\[/ { if (ins) exit; next }
        ins { split($0, kv, "="); if (kv[1] == k) { print NR; exit } }' "$1"
}

# set_value FILE SECTION KEY VALUE: rewrites that key's line (CRLF kept); the
# value is taken byte for byte.
set_value() {
    L=$(line_of "$c/$1" "$2" "$3")
    [ -n "$L" ] || fail "no $3 in [$2] of $1"
    NEWVAL="$4" awk -v n="$L" 'BEGIN { v = ENVIRON["NEWVAL"] }
        NR == n { sub(/=.*/, ""); $0 = $0 "=" v "\r" } { print }' "$c/$1" > "$work/edit" || fail "edit"
    cp "$work/edit" "$c/$1"
}

snapshot() { (cd "$1" && find . -printf '%p %s %m %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }

# run_check DIR: runs the check and makes sure it left every file as it was.
run_check() {
    snapshot "$1" > "$work/before"
    out=$("$tool" check "$1"); rc=$?
    snapshot "$1" > "$work/after"
    cmp -s "$work/before" "$work/after" || fail "the check changed the collection"
}

expect() { printf '%s\n' "$out" | grep -qF -- "$1" || fail "expected a line with: $1"; }
expect_not() { printf '%s\n' "$out" | grep -qF -- "$1" && fail "unexpected line with: $1"; return 0; }
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }

case "$case_name" in
sample_clean)
    run_check "$sample"
    expect_rc 0
    expect "no problems ("
    ;;
scenario_known)
    # The scenario collection is broken on purpose; each of its known faults is found.
    cp -R "$scenario/." "$c"
    run_check "$c"
    expect_rc 1
    z=data/zaidimai.ini; s=data/shareware.ini
    expect "$z: error: no section [file7]: slot 7 keeps what it showed before"
    expect "$s: error: no section [file7]"
    expect "$z:$(line_of "$c/$z" file5 pavadinimas): error: pavadinimas \"ab\" has fewer than 3 bytes and does not count"
    expect "$z:$(line_of "$c/$z" file5 kurejas): error: kurejas \"xy\" has fewer than 3 bytes"
    expect "$s:$(line_of "$c/$s" file3 pavadinimas): error: pavadinimas \"None\" is not none"
    expect "$s:$(line_of "$c/$s" file3 pic_small): error: pic_small: \"screens\\picture.txt\": the program cannot load a picture named so"
    expect "$z:$(line_of "$c/$z" file4 pic_small): error: pic_small: \"screens\\missing.jpg\" does not exist"
    expect "$z:$(line_of "$c/$z" file4 pic_big): error: pic_big: \"big\\broken.jpg\" does not load"
    expect "$z:$(line_of "$c/$z" file2 pic_small): warning: pic_small: picture \"SCREENS\\two.JPG\" is found only by ignoring letter case, as screens/Two.jpg"
    expect "buttons/video_red.jpg: error: \"buttons\\video_red.jpg\" does not exist"
    expect "buttons/demo_red.jpg: warning: \"buttons\\demo_red.jpg\" is 90x33, not 81x31"
    # Links with an address are no files; "none" is no file either.
    expect_not "$z:$(line_of "$c/$z" file1 kurejo_linkas):"
    expect_not "$z:$(line_of "$c/$z" file2 leidejo_linkas):"
    ;;
missing_files)
    fresh
    rm "$c/data/video.ini" "$c/data/data.ini"
    run_check "$c"
    expect_rc 1
    expect "data/video.ini: error: missing: the VIDEO category has no entries of its own"
    expect "data/data.ini: error: missing: the window caption stays empty"
    ;;
missing_section)
    fresh
    L=$(line_of "$c/data/patch.ini" file3 "")
    sed -i "${L}s/\\[file3\\]/[file9]/" "$c/data/patch.ini"
    run_check "$c"
    expect_rc 1
    expect "data/patch.ini: error: no section [file3]: slot 3 keeps what it showed before"
    expect "data/patch.ini:$L: warning: section \"file9\" is never read"
    ;;
uncounted_values)
    fresh
    set_value data/shareware.ini file2 pavadinimas "ab"; t=$L
    set_value data/shareware.ini file2 dydis "9"; d=$L
    set_value data/shareware.ini file2 rusis ""; r=$L
    set_value data/data.ini Skarvel pavadinimas "xy"; a=$L
    run_check "$c"
    expect_rc 1
    expect "data/shareware.ini:$t: error: pavadinimas \"ab\" has fewer than 3 bytes and does not count: slot 2 keeps"
    expect "data/shareware.ini:$d: error: dydis \"9\" has fewer than 3 bytes and does not count: the entry shown before leaves the size"
    expect "data/shareware.ini:$r: error: rusis is empty and does not count"
    expect "data/data.ini:$a: error: pavadinimas \"xy\" has fewer than 3 bytes and does not count: the window caption stays empty"
    ;;
none_misspelt)
    fresh
    set_value data/zaidimai.ini file3 pavadinimas "None"; t=$L
    set_value data/zaidimai.ini file3 kurejas "NONE"; k=$L
    set_value data/zaidimai.ini file3 install "'none '"; i=$L
    set_value data/zaidimai.ini file3 leidejo_linkas "none"; p=$L
    run_check "$c"
    expect_rc 1
    expect "data/zaidimai.ini:$t: error: pavadinimas \"None\" is not none"
    expect "data/zaidimai.ini:$k: error: kurejas \"NONE\" is not none"
    expect "data/zaidimai.ini:$i: error: install \"none \" is not none"
    expect_not "data/zaidimai.ini:$p:"
    ;;
cut_values)
    fresh
    long=$(printf '%0300d' 0 | tr 0 x)
    set_value data/software.ini file1 aprasymas "$long"; d=$L
    set_value data/software.ini file1 tipas "$(printf '%080d' 0 | tr 0 y)"; t=$L
    set_value data/software.ini file2 aprasymas "$(printf '%0249d' 0 | tr 0 z)"; ok=$L
    run_check "$c"
    expect_rc 1
    expect "data/software.ini:$d: error: aprasymas is 300 bytes long: the program keeps only the first 249"
    expect "data/software.ini:$t: error: tipas is 80 bytes long: the program keeps only the first 79"
    # (not cut by the program; the window still cuts so long a word: a warning)
    expect_not "data/software.ini:$ok: error:"
    ;;
pictures)
    fresh
    set_value data/patch.ini file1 pic_small 'screens\nera.jpg'; m=$L
    set_value data/patch.ini file2 pic_small 'SCREENS\Patch2.JPG'; k=$L
    set_value data/patch.ini file2 pic_big 'big\patch2.txt'; x=$L
    head -c 3000 "$c/big/patch3.jpg" > "$work/cut.jpg" && cp "$work/cut.jpg" "$c/big/patch3.jpg"
    b=$(line_of "$c/data/patch.ini" file3 pic_big)
    run_check "$c"
    expect_rc 1
    expect "data/patch.ini:$m: error: pic_small: \"screens\\nera.jpg\" does not exist"
    expect "data/patch.ini:$k: warning: pic_small: picture \"SCREENS\\Patch2.JPG\" is found only by ignoring letter case, as screens/patch2.jpg"
    expect "data/patch.ini:$x: error: pic_big: \"big\\patch2.txt\": the program cannot load a picture named so"
    expect "data/patch.ini:$b: error: pic_big: \"big\\patch3.jpg\" does not load"
    ;;
buttons)
    fresh
    rm "$c/buttons/software_red.jpg"
    convert "$c/buttons/shareware.jpg" -resize '100x31!' "$c/buttons/shareware.jpg" || fail "convert"
    convert "$c/buttons/programos.jpg" -resize '500x100!' "$c/buttons/programos.jpg" || fail "convert"
    convert "$c/buttons/demo.jpg" -resize '90x31!' "$c/buttons/demo.jpg" || fail "convert"
    mv "$c/buttons/patch_red.jpg" "$c/buttons/Patch_Red.JPG"
    run_check "$c"
    expect_rc 1
    expect "buttons/software_red.jpg: error: \"buttons\\software_red.jpg\" does not exist (the pointer over SOFTWARE reports"
    expect "buttons/shareware.jpg: error: \"buttons\\shareware.jpg\" is 100x31, but its place in the window is 141x31"
    expect "buttons/programos.jpg: error: \"buttons\\programos.jpg\" is 500x100, but its place in the window is 530x100"
    expect "buttons/demo.jpg: warning: \"buttons\\demo.jpg\" is 90x31, not 81x31"
    expect "buttons/Patch_Red.JPG: warning: picture \"buttons\\patch_red.jpg\" is found only by ignoring letter case"
    ;;
targets)
    fresh
    set_value data/zaidimai.ini file1 install 'setup\nera.sh'; i=$L
    set_value data/zaidimai.ini file1 kurejo_linkas 'https://www.example.com/nera'; k=$L
    set_value data/zaidimai.ini file1 leidejo_linkas 'www.example.org'; p=$L
    set_value data/zaidimai.ini file2 kurejo_linkas 'APIE\Nemuno-Bitai.html'; n=$L
    set_value data/zaidimai.ini file3 install 'D:\setup.exe'; w=$L
    run_check "$c"
    expect_rc 1
    expect "data/zaidimai.ini:$i: error: install: \"setup\\nera.sh\" does not exist (the action button reports"
    expect "data/zaidimai.ini:$n: warning: kurejo_linkas: \"APIE\\Nemuno-Bitai.html\" is found only by ignoring letter case"
    expect "data/zaidimai.ini:$w: error: install: \"D:\\setup.exe\" does not exist (it names a Windows drive"
    expect_not "data/zaidimai.ini:$k:"
    expect_not "data/zaidimai.ini:$p:"
    ;;
programs)
    # What the opener does with each target, as the check tells it (one row:
    # SECTION|KEY|VALUE|what is said, empty for nothing).
    fresh
    printf '#!/no/such/interpreter\necho\n' > "$c/setup/nera-interpretatoriaus.sh"
    printf '#!sh\necho\n' > "$c/setup/be-kelio.sh"
    chmod +x "$c/setup/nera-interpretatoriaus.sh" "$c/setup/be-kelio.sh"
    : > "$c/setup/tuscias.exe"
    : > "$work/outside.txt"
    : > "$work/expected"; : > "$work/unexpected"
    while IFS='|' read -r section key value said; do
        set_value data/zaidimai.ini "$section" "$key" "$value"
        if [ -n "$said" ]; then
            printf 'data/zaidimai.ini:%s: %s\n' "$L" "$said" >> "$work/expected"
        else
            printf 'data/zaidimai.ini:%s:\n' "$L" >> "$work/unexpected"
        fi
    done <<CASES
file1|install|setup\nera-interpretatoriaus.sh|error: install: "setup\nera-interpretatoriaus.sh" needs the interpreter /no/such/interpreter (its #! line), which this system does not have
file2|install|setup\be-kelio.sh|error: install: "setup\be-kelio.sh" names its interpreter as "sh" after #!, not as a full path
file3|install|setup\tuscias.exe|error: install: "setup\tuscias.exe" is empty (0 bytes)
file4|install|..\..\..\..\..\..\..\..\..\..\..\..\usr\bin\id|warning: install: "..\..\..\..\..\..\..\..\..\..\..\..\usr\bin\id" lies outside the collection, at /usr/bin/id
file1|kurejo_linkas|$work/outside.txt|warning: kurejo_linkas: "$work/outside.txt" lies outside the collection, at $work/outside.txt
file2|kurejo_linkas|steam://run/12345|
file3|kurejo_linkas|javascript:alert(1)|
file4|kurejo_linkas|magnet:?xt=urn:btih:00|
CASES
    run_check "$c"
    expect_rc 1
    while read -r line; do expect "$line"; done < "$work/expected"
    while read -r line; do expect_not "$line"; done < "$work/unexpected"
    ;;
characters)
    # Characters the carried fonts lack are told once a value, with their
    # code points; Lithuanian letters and the other values are not.
    fresh
    set_value data/zaidimai.ini file1 pavadinimas "$(printf 'Kosmosas \346\274\242\345\255\227 \360\237\231\202')"; t=$L
    set_value data/zaidimai.ini file1 rusis "$(printf '\305\275aidimas \342\230\203')"; g=$L
    run_check "$c"
    expect "data/zaidimai.ini:$t: warning: the slot title \"Kosmosas"
    expect "has characters the program's fonts lack (U+6F22, U+5B57, U+1F642)"
    [ "$(printf '%s\n' "$out" | grep -c "^data/zaidimai.ini:$t: warning: .*fonts lack")" = 1 ] || fail "the title is told more than once"
    expect "data/zaidimai.ini:$g: warning: rusis"
    expect "(U+2603)"
    [ "$(printf '%s\n' "$out" | grep -c "fonts lack")" = 2 ] || fail "other values were told of"
    ;;
bounded)
    # A file of a thousand stray sections and one of a 100,000-byte value: a few
    # lines of each kind, then a count, and no line that long.
    fresh
    awk 'BEGIN { for (i = 1; i <= 1000; i++) printf "[extra%d]\r\nx=y\r\n", i }' >> "$c/data/patch.ini"
    set_value data/shareware.ini file1 aprasymas "$(head -c 100000 /dev/zero | tr '\0' a)"
    run_check "$c"
    expect_rc 1
    expect "... and 990 more like: data/patch.ini: warning: section \"...\" is never read"
    [ "$(printf '%s\n' "$out" | grep -c 'is never read')" -le 12 ] || fail "the repeats are not bounded"
    [ "$(printf '%s\n' "$out" | awk '{ if (length($0) > n) n = length($0) } END { print n }')" -le 420 ] ||
        fail "a line of $(printf '%s\n' "$out" | awk '{ if (length($0) > n) n = length($0) } END { print n }') bytes"
    ;;
text)
    fresh
    set_value data/zaidimai.ini file2 rusis "$(printf 'Lenktyn\230s')"; u=$L
    set_value data/zaidimai.ini file2 dydis "$(printf '63\007MB')"; b=$L
    set_value data/zaidimai.ini file2 tipas "$(printf '\317\360\356\342\345\360\352\340')"; y=$L
    set_value data/zaidimai.ini file2 leidejas "Kelias & Ratai"; a=$L
    run_check "$c"
    expect_rc 1
    expect "data/zaidimai.ini:$u: error: text is neither UTF-8 nor Windows-1257 (byte 0x98"
    expect "data/zaidimai.ini:$b: error: control character 0x07"
    expect "data/zaidimai.ini:$y: warning: text is not UTF-8 and does not read as Windows-1257 either"
    expect "data/zaidimai.ini:$a: warning: leidejas \"Kelias & Ratai\": a single & is not shown"
    ;;
layout)
    # What the window cuts, measured with the program's own fonts: one fault a
    # row (FILE|SECTION|KEY|VALUE|START OF THE WARNING), each at its line.
    fresh
    wide_title='The Amber Castle Mysteries: The Great Adventure II'
    words=$(printf 'WORD %.0s' $(seq 1 49))
    wide_words=$(printf 'WWW-MMM %.0s' $(seq 1 9))
    while IFS='|' read -r file section key value expected; do
        set_value "$file" "$section" "$key" "$value"
        printf '%s:%s: warning: %s\n' "$file" "$L" "$expected" >> "$work/expected"
    done <<CASES
data/zaidimai.ini|file1|pavadinimas|$wide_title|the slot title is
data/shareware.ini|file2|kurejas|Vilnius Interactive Entertainment Studio and Partners|kurejas is
data/patch.ini|file3|aprasymas|$words|aprasymas needs 
data/software.ini|file4|reikalavimai|$wide_words|reikalavimai needs 3 lines
CASES
    convert "$c/screens/patch1.jpg" -resize '200x150!' "$c/screens/patch1.jpg" || fail "convert"
    run_check "$c"
    expect_rc 1
    while read -r line; do expect "$line"; done < "$work/expected"
    expect "px wide in game1 (200x20): the window shows it cut at both ends ("
    expect "px wide in pavadinimas (553x33): the window shows it cut at both ends ("
    expect "px wide in kurejas (250x18): cut at the right by "
    expect "in aprasymas (553x33), which shows 2 lines, then the top 3 px of line 3 (\"... WORD WORD WORD WORD\") as a sliver; line"
    expect "in reikalavimai (321x29), which shows 2 lines; line 3 is not shown"
    expect "data/patch.ini:$(line_of "$c/data/patch.ini" file1 pic_small): warning: pic_small: \"screens\\patch1.jpg\" is 200x150, but shows in 220x165"
    ;;
encodings)
    # Lossy saves and mixed encodings. software.ini is UTF-8, zaidimai.ini
    # Windows-1257: one odd value in each.
    fresh
    s=data/software.ini; z=data/zaidimai.ini
    set_value $s file1 rusis "$(printf 'Lenktyn\357\277\275s')"; u=$L
    set_value $s file2 tipas "$(printf 'Laisva \340\350')"; w=$L
    set_value $s file3 leidejas "$(printf '\303\205\302\275aidimai')"; d=$L
    set_value $z file2 kurejas "$(printf 'K\305\253r\304\227jas')"; k=$L
    run_check "$c"
    expect_rc 1
    expect "$s:$u: warning: rusis holds U+FFFD (bytes ef bf bd at byte 8 of the value)"
    expect "$s:$w: warning: tipas is Windows-1257 (bytes e0 e8) while this file's other texts are UTF-8 (first at line $(line_of "$c/$s" file1 kurejas)): the window shows \"Laisva $(printf '\304\205\304\215')\""
    expect "$s:$d: warning: leidejas \"$(printf '\303\205\302\275aidimai')\" (bytes c3 85 c2 bd) looks saved twice: the window shows it as it stands, but its author likely meant \"$(printf '\305\275aidimai')\""
    expect "$z:$k: warning: kurejas is UTF-8 (bytes c5 ab 72 c4 97) while this file's other texts are Windows-1257"
    # A UTF-8 file of UTF-8 values and a Windows-1257 file of Windows-1257
    # values are each fine on their own.
    expect_not "$s:$(line_of "$c/$s" file2 kurejas):"
    expect_not "$z:$(line_of "$c/$z" file3 kurejas):"
    ;;
catalogue_folder)
    fresh
    out=$("$tool" check "$c/data" 2>&1); rc=$?
    expect_rc 2
    [ "$out" = "skarvel-tool check: $c/data looks like the catalogue folder; give its parent" ] || fail "printed more or other"
    ;;
lines)
    fresh
    # A line without '=' inside an entry, a key repeated, a section line
    # without its ']' (it opens the section all the same, so the real one
    # further down comes again), a misspelt key and a section repeated.
    L=$(line_of "$c/data/video.ini" file1 dydis)
    awk -v n="$L" '{ print } NR == n { print "tik tekstas\r"; print "dydis=1 GB\r"; print "[file2  \r"; print "pavadinmas=Klaida\r" }' \
        "$c/data/video.ini" > "$work/edit" && cp "$work/edit" "$c/data/video.ini"
    printf '[file1]\r\npavadinimas=Antrasis\r\n' >> "$c/data/video.ini"
    total=$(wc -l < "$c/data/video.ini")
    file2=$(grep -n '^\[file2\]' "$c/data/video.ini" | cut -d: -f1)
    run_check "$c"
    expect_rc 1
    expect "data/video.ini:$((L + 1)): error: line \"tik tekstas\" is ignored: it is no key (no '='), no [section] and no comment"
    expect "data/video.ini:$((L + 2)): error: dydis comes again in this section (first at line $L)"
    expect "data/video.ini:$((L + 3)): warning: the section line lacks its bracket"
    expect "data/video.ini:$((L + 4)): warning: key \"pavadinmas\" is never read"
    expect "data/video.ini:$file2: error: [file2] comes again (first at line $((L + 3)))"
    expect "data/video.ini:$((total - 1)): error: [file1] comes again (first at line $(line_of "$c/data/video.ini" file1 ""))"
    ;;
line_ends)
    # A UTF-8 mark, and old Mac line ends (CR only): the lines count as an editor counts them.
    fresh
    set_value data/software.ini file4 pavadinimas "ab"; t=$L
    { printf '\357\273\277'; tr -d '\n' < "$c/data/software.ini"; } > "$work/edit" && cp "$work/edit" "$c/data/software.ini"
    run_check "$c"
    expect_rc 1
    expect "data/software.ini:$t: error: pavadinimas \"ab\" has fewer than 3 bytes"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "ok [$case_name]"
