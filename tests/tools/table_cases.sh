#!/bin/sh
# `skarvel-tool export` and `import`: the table round trip on the sample
# collection, the forms spreadsheets write, and bad tables, which are refused
# with their line and leave every file as it was.
# usage: table_cases.sh SKARVEL_TOOL SAMPLE_DIR CASE
set -u
tool="$1"; sample="$2"; case_name="$3"
case $tool in /*) ;; *) tool="$(pwd)/$tool" ;; esac
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
c="$work/c"
cp -R "$sample/." "$c"
fail() { printf "FAIL [%s]: %s\n" "$case_name" "$*"; [ -n "${msg:-}" ] && printf '%s\n' "--- printed:" "$msg"; exit 1; }
run() { msg=$("$tool" "$@" 2>&1); rc=$?; }
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }
expect() { printf '%s\n' "$msg" | grep -qF -- "$1" || fail "expected a line with: $1"; }
lookup() {
    "$tool" lookup "$c/data/$1" "$2" "$3" 1000 | cut -f2- |
        perl -pe 'chomp; s{\\(x([0-9a-f]{2})|.)}{defined $2 ? chr(hex($2)) : ({t => "\t", r => "\r", n => "\n"}->{$1} // $1)}ge'
}
snapshot() { (cd "$c" && find . -type f -exec md5sum {} + | sort) > "$work/$1"; }
header="category,slot,pavadinimas,kurejas,leidejas,dydis,rusis,reikalavimai,aprasymas,tipas,pic_small,install,pic_big,kurejo_linkas,leidejo_linkas"

case "$case_name" in
round_trip)
    # Every value the program shows is the same after export and import,
    # though the files go from Windows-1257 to UTF-8.
    run export "$c" "$work/one.csv"; expect_rc 0; expect "rows"
    [ "$(head -c 3 "$work/one.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "no byte-order mark"
    head -1 "$work/one.csv" | tr -d '\r' | grep -qxF "$(printf '\357\273\277')$header" || fail "header: $(head -1 "$work/one.csv")"
    (cd "$c" && "$tool" replay --home . - <<SCRIPT) > "$work/before.txt" 2>&1
$(for b in demo shareware patch software drivers; do printf 'click %s\ndump\n' "$b"; for n in 1 2 3 4 5 6 7 8; do printf 'click game%s\ndump\n' "$n"; done; done)
SCRIPT
    run import "$c" "$work/one.csv"; expect_rc 0
    iconv -f UTF-8 -t UTF-8 "$c/data/zaidimai.ini" > /dev/null 2>&1 || fail "the import did not write UTF-8"
    run export "$c" "$work/two.csv"; expect_rc 0
    cmp -s "$work/one.csv" "$work/two.csv" || { diff "$work/one.csv" "$work/two.csv" | head; fail "a second export differs"; }
    (cd "$c" && "$tool" replay --home . - <<SCRIPT) > "$work/after.txt" 2>&1
$(for b in demo shareware patch software drivers; do printf 'click %s\ndump\n' "$b"; for n in 1 2 3 4 5 6 7 8; do printf 'click game%s\ndump\n' "$n"; done; done)
SCRIPT
    cmp -s "$work/before.txt" "$work/after.txt" || { diff "$work/before.txt" "$work/after.txt" | head; fail "the window shows otherwise after the round trip"; }
    out=$("$tool" check "$c"); [ $? = 0 ] || { printf '%s\n' "$out"; fail "check after the round trip"; }
    ;;
spreadsheet)
    # As a spreadsheet in a Lithuanian locale saves it: a byte-order mark,
    # ';', quotes around fields with separators, doubled quotes, a line break
    # in a cell, columns in another order; an empty cell is a key left out.
    printf '\357\273\277slot;category;pavadinimas;kurejas;leidejas;dydis;rusis;reikalavimai;aprasymas;tipas;pic_small;install;pic_big;kurejo_linkas;leidejo_linkas\r\n' > "$work/t.csv"
    printf '2;PATCH;"Taškas; kablelis";"Sakė ""labas""";none;5 MB;;"x";"Pirma eilutė\r\nantra eilutė";none;none;none;none;none;none\r\n' >> "$work/t.csv"
    printf '1;patch.ini;Pirmas;none;none;none;none;none;none;none;none;none;none;none;none\n' >> "$work/t.csv"
    run import "$c" "$work/t.csv"; expect_rc 0
    expect "data/patch.ini: 2 slots"
    expect "note: line 2: the line breaks in aprasymas became spaces"
    [ "$(lookup patch.ini file2 pavadinimas)" = "Taškas; kablelis" ] || fail "pavadinimas: $(lookup patch.ini file2 pavadinimas)"
    [ "$(lookup patch.ini file2 kurejas)" = 'Sakė "labas"' ] || fail "kurejas: $(lookup patch.ini file2 kurejas)"
    [ "$(lookup patch.ini file2 aprasymas)" = "Pirma eilutė antra eilutė" ] || fail "aprasymas: $(lookup patch.ini file2 aprasymas)"
    [ "$(lookup patch.ini file2 reikalavimai)" = x ] || fail "reikalavimai"
    awk '/^\[file2\]/ { on = 1; next } /^\[/ { on = 0 } on && /^rusis/ { found = 1 } END { exit !found }' "$c/data/patch.ini" &&
        fail "an empty cell wrote a key"
    [ "$(lookup patch.ini file1 pavadinimas)" = Pirmas ] || fail "slot 1"
    # Only the files the table names are written; a slot without a row loses its section.
    cmp -s "$sample/data/zaidimai.ini" "$c/data/zaidimai.ini" || fail "zaidimai.ini was written"
    grep -q '^\[file3\]' "$c/data/patch.ini" && fail "slot 3 kept its section"
    # The comments that head the file stay, now in UTF-8.
    head -1 "$c/data/patch.ini" | grep -q '^;' || fail "the leading comments went"
    iconv -f UTF-8 -t UTF-8 "$c/data/patch.ini" > /dev/null 2>&1 || fail "patch.ini is not UTF-8"
    ;;
bad_tables)
    snapshot before
    row="DEMO,1,Pavadinimas,none,none,none,none,none,none,none,none,none,none,none,none"
    many="$work/many.csv"; printf '%s\n' "$header" > "$many"
    i=0; while [ $i -lt 10000 ]; do printf '%s\n' "$row"; i=$((i + 1)); done >> "$many"
    # Table: the table's lines (printf format) | the line and message
    while IFS='|' read -r lines text; do
        # shellcheck disable=SC2059
        printf "$lines" > "$work/bad.csv"
        run import "$c" "$work/bad.csv"
        expect_rc 1; expect "bad.csv:$text"; expect "nothing written"
        snapshot after; cmp -s "$work/before" "$work/after" || fail "a refused import changed the collection ($text)"
    done <<EOF2
category,slot,pavadinimas\n|1: no column kurejas
$header,extra\n|1: unknown column "extra"
$header\nDEMO,1,A\n|2: 3 fields where the first row names 15 columns
$header\n$row\nGAMES,2,x,none,none,none,none,none,none,none,none,none,none,none,none\n|3: unknown category "GAMES"
$header\n$row\nDEMO,9,x,none,none,none,none,none,none,none,none,none,none,none,none\n|3: slot "9": a category has slots 1 to 8
$header\n$row\n$row\n|3: DEMO slot 1 comes again (first at line 2)
$header\n$row\nDEMO,2,"open,none,none,none,none,none,none,none,none,none,none,none,none\n|3: a quoted field opened here is never closed
$header\nDEMO,2,"a"b,none,none,none,none,none,none,none,none,none,none,none,none\n|2: text after the closing quote
$header\nDEMO,2,\377\376,none,none,none,none,none,none,none,none,none,none,none,none\n|2: the text is not UTF-8
EOF2
    run import "$c" "$many"; expect_rc 1; expect "many.csv:42: more than 41 rows"
    snapshot after; cmp -s "$work/before" "$work/after" || fail "a table of 10,000 rows changed the collection"
    # A table that cannot be written beside: nothing is written anywhere.
    printf '%s\n%s\n' "$header" "$row" > "$work/ok.csv"
    chmod a-w "$c/data"
    if [ "$(id -u)" != 0 ]; then
        run import "$c" "$work/ok.csv"; expect_rc 1; expect "nothing written"
    fi
    chmod u+w "$c/data"
    for args in "import $c" "export $c" "import $work/none $work/ok.csv" "export $c/data $work/x.csv"; do
        # shellcheck disable=SC2086
        run $args; expect_rc 2
    done
    run export "$c" "$c/inside.csv"; expect_rc 1; expect "lies inside the collection"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "ok [$case_name]"
