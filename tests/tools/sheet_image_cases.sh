#!/bin/sh
# `skarvel-tool sheet` and `skarvel-tool image` on the sample collection and
# on bad input: a clear message, a non-zero exit and nothing left behind.
# usage: sheet_image_cases.sh SKARVEL_TOOL SAMPLE_DIR CASE
set -u
tool="$1"; sample="$2"; case_name="$3"
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
c="$work/c"; out="$work/out"; mkdir "$out"

fail() { printf "FAIL [%s]: %s\n" "$case_name" "$*"; [ -n "${msg:-}" ] && printf '%s\n' "--- printed:" "$msg"; exit 1; }
run() { msg=$("$tool" "$@" 2>&1); rc=$?; }
expect_rc() { [ "$rc" = "$1" ] || fail "exit status $rc, expected $1"; }
expect() { printf '%s\n' "$msg" | grep -qF -- "$1" || fail "expected a line with: $1"; }
# Nothing written, not even a temporary file.
expect_nothing() { [ -z "$(ls -A "$out")" ] || fail "left behind: $(ls -A "$out")"; }

case "$case_name" in
sheet_sample)
    # 25 visible entries (with the window header each) and 25 big pictures
    # of 640 x 480: the sheet's size follows from them.
    run sheet "$sample" "$out/sheet.png"
    expect_rc 0
    [ "$(ls -A "$out")" = sheet.png ] || fail "wrote $(ls -A "$out")"
    size=$(identify -format '%wx%h' "$out/sheet.png") || fail "not a picture"
    [ "$size" = 2448x8310 ] || fail "sheet is $size"
    # The first tile is the browser window showing DEMO's first entry, the
    # same pixels as the replay tool's picture of that state.
    (cd "$sample" && printf 'click game1\nmove 4,420\n' | "$tool" replay --png "$out/one.png" - >/dev/null) || fail "replay"
    convert "$out/sheet.png" -crop 800x432+12+60 +repage "$out/tile.png" || fail "crop"
    diff=$(compare -metric AE "$out/tile.png" "$out/one.png" null: 2>&1)
    [ "$diff" = 0 ] || fail "the first tile differs from the window in $diff pixels"
    ;;
sheet_bad)
    printf 'x' > "$work/file"
    cp -R "$sample/." "$c"
    for args in "$work/none $out/s.png|does not exist" "$work/file $out/s.png|is not a folder" \
                "$c/data $out/s.png|looks like the catalogue folder; give its parent" \
                "$work $out/s.png|holds no data/ folder"; do
        run sheet ${args%%|*}
        expect_rc 2; expect "${args#*|}"; expect_nothing
    done
    run sheet "$c" "$out"; expect_rc 1; expect "is a folder"; expect_nothing
    chmod a-w "$out"
    if [ "$(id -u)" != 0 ]; then run sheet "$c" "$out/s.png"; expect_rc 1; expect "cannot write"; fi
    chmod u+w "$out"
    run sheet "$c" "$work/no/such/folder/s.png"; expect_rc 1; expect "cannot write"
    # Hostile pictures: a screenshot cut short and a big picture claiming
    # 65535 x 65535 pixels. The sheet is made, with the program's error boxes
    # on the tiles, and the exit status says so.
    head -c 2000 "$c/screens/patch1.jpg" > "$work/cut" && cp "$work/cut" "$c/screens/patch1.jpg"
    printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\377\377\0\0\377\377\10\6\0\0\0' > "$c/big/patch2.jpg"
    mv "$c/big/patch2.jpg" "$c/big/patch2.png" && sed -i 's/big\\patch2.jpg/big\\patch2.png/' "$c/data/patch.ini"
    run sheet "$c" "$out/s.png"
    expect_rc 1
    expect "PATCH, slot 1:"
    expect "error box \"Damaged picture in file screens\\patch1.jpg"
    expect "error box \"Picture in file big\\patch2.png is too large (65535 x 65535 pixels)"
    [ "$(ls -A "$out")" = s.png ] || fail "wrote $(ls -A "$out")"
    ;;
image_sample)
    run image "$sample" "$out/s.iso"
    expect_rc 0
    expect "(volume label SKARVEL_RINKINYS_2026_ZAIDIMAI_P)"
    [ "$(ls -A "$out")" = s.iso ] || fail "wrote $(ls -A "$out")"
    iso=$(xorriso -indev "$out/s.iso" -pvd_info -lsdl /setup/patch1.sh /setup/readme-patch1.txt /data/zaidimai.ini 2>/dev/null)
    printf '%s\n' "$iso" | grep -q "^Volume Id *: SKARVEL_RINKINYS_2026_ZAIDIMAI_P$" || fail "volume label: $iso"
    # Rock Ridge: the installers keep their executable bits, texts get none.
    printf '%s\n' "$iso" | grep -q "^-r-xr-xr-x .*'/setup/patch1.sh'$" || fail "exec bits: $iso"
    printf '%s\n' "$iso" | grep -q "^-r--r--r-- .*'/setup/readme-patch1.txt'$" || fail "text modes: $iso"
    # Joliet: what Windows reads holds the long, lower-case names.
    joliet=$(xorriso -read_fs norock -indev "$out/s.iso" -lsl /setup 2>/dev/null)
    printf '%s\n' "$joliet" | grep -q "'readme-shareware1.txt'$" || fail "Joliet names: $joliet"
    ;;
image_refuses)
    cp -R "$sample/." "$c"
    rm "$c/screens/patch1.jpg"
    run image "$c" "$out/s.iso"
    expect_rc 1
    expect "error: pic_small: \"screens\\patch1.jpg\" does not exist"
    expect "the check found 1 error (above); mend it, or give --go-on"
    expect_nothing
    run image --go-on "$c" "$out/s.iso"
    expect_rc 0
    [ -s "$out/s.iso" ] || fail "no image"
    rm "$out/s.iso"
    for args in "$work/none $out/s.iso|does not exist" "$c/data $out/s.iso|looks like the catalogue folder" \
                "--bogus $c $out/s.iso|unknown option --bogus" "$c|give the collection's folder"; do
        run image ${args%%|*}
        expect_rc 2; expect "${args#*|}"; expect_nothing
    done
    run image --go-on "$c" "$work/no/such/s.iso"; expect_rc 1; expect "cannot write"
    ;;
outputs_refused)
    # Outputs that are no regular file are never replaced, and an output
    # inside the collection is refused before anything is made.
    cp -R "$sample/." "$c"
    mkfifo "$out/fifo"
    printf 'kept' > "$work/target"; ln -s "$work/target" "$out/link"
    for command in "sheet" "image"; do
        for case_out in "/dev/null|is a character device" "$out/fifo|is a FIFO" "$out/link|is a symbolic link"; do
            run $command "$c" "${case_out%%|*}"
            expect_rc 1; expect "${case_out#*|}"; expect "sudo dd if=IMAGE.iso of=/dev/sdX"
        done
        [ -p "$out/fifo" ] && [ -L "$out/link" ] || fail "$command replaced an output"
        [ "$(cat "$work/target")" = kept ] || fail "$command wrote through the link"
        [ -c /dev/null ] || fail "/dev/null is no device any more"
        for inner in "$c/out.x" "$c/big/out.x" "$c/./setup/../out.x"; do
            run $command "$c" "$inner"
            expect_rc 1; expect "lies inside the collection"
        done
        [ -z "$(find "$c" -name '*out.x*')" ] || fail "$command wrote inside the collection"
    done
    [ "$(ls -A "$out")" = "$(printf 'fifo\nlink')" ] || fail "left behind: $(ls -A "$out")"
    ;;
*)
    fail "no such case"
    ;;
esac
echo "ok [$case_name]"
