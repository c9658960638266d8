#!/bin/sh
# Draws Skarvel's artwork: the pictures stored in the program (background, logo,
# games header, list strip, credit, the five category buttons, the icon) and the
# buttons/ set a collection carries (four category headers, normal and lit
# buttons). The results are committed; run this again only to change the look.
#
# Needs ImageMagick (convert or magick) and the fonts Liberation Sans and DejaVu
# Sans (Debian: imagemagick, fonts-liberation2, fonts-dejavu-core).
#
#   assets/make-assets.sh            writes into assets/ and assets/buttons/
#   assets/make-assets.sh --mockup F also writes a mock-up of the whole window to F
#
# Every picture is cut from the same background, so logo, header and credit sit
# on the window's bands without a seam. Each picture is exactly the size of the
# control that shows it; the lit buttons are the size of the normal ones, since
# the demo button resizes itself to every picture loaded into it.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=$here
mockup=""
if [ "${1:-}" = "--mockup" ]; then mockup=${2:?--mockup needs a file name}; fi

if command -v magick >/dev/null 2>&1; then im="magick"; identify="magick identify"
else im="convert"; identify="identify"; fi

font_file() {
    f=$(fc-match -f '%{file}' "$1" 2>/dev/null || true)
    if [ -z "$f" ] || [ ! -f "$f" ]; then
        echo "make-assets: no font for '$1' (install fonts-liberation2 and fonts-dejavu-core)" >&2
        exit 1
    fi
    printf '%s' "$f"
}
SANS=$(font_file 'Liberation Sans')
SANS_BOLD=$(font_file 'Liberation Sans:bold')
DEJAVU_BOLD=$(font_file 'DejaVu Sans:bold')

# The palette. NAVY is the window's title band (30, 42, 58); TEAL the accent;
# the lit buttons are red.
NAVY='#1E2A3A'
NAVY_TOP='#2B3D55'
NAVY_DEEP='#121A26'
TEAL='#3CB4C8'
TEAL_SOFT='#7FD3E0'
LIGHT_TOP='#F2F5F8'
LIGHT_BOTTOM='#E2E7ED'
PANEL='#D3DBE4'
PANEL_EDGE='#B9C4D0'
CARD='#FAFBFC'
CARD_EDGE='#C9D2DC'
TEXT_LIGHT='#E9EFF6'
TEXT_DIM='#93A6BC'

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Baseline JFIF without chroma subsampling keeps small lettering crisp; no
# metadata, so the same script always gives the same bytes.
save_jpeg() { # source.png target.jpg
    "$im" "$1" -strip -interlace none -sampling-factor 1x1 -quality 92 "$2"
}
save_png() { # source target.png
    "$im" "$1" -strip -depth 8 -define png:exclude-chunks=date,time "$2"
}

mkdir -p "$out/buttons" "$out/icons"

# --- background 800 x 432 -------------------------------------------------
# Top band y 0..149 (logo, header, button row), accent line at 150..151, the
# light area where the list and the details are drawn in black, accent line at
# 396..397, bottom band from 398 (credit and the action button).
"$im" -size 800x150 gradient:"$NAVY_TOP"-"$NAVY" "$tmp/top.png"
"$im" -size 800x244 gradient:"$LIGHT_TOP"-"$LIGHT_BOTTOM" "$tmp/middle.png"
"$im" -size 800x34 gradient:"$NAVY"-"$NAVY_DEEP" "$tmp/bottom.png"
"$im" -size 800x2 xc:"$TEAL" "$tmp/line.png"
# Broad soft diagonal sheens in the top band give it some depth behind the header.
"$im" "$tmp/top.png" \( -size 800x150 xc:black -stroke white -strokewidth 30 \
    -draw "line 430,170 600,-20" -draw "line 500,170 670,-20" -draw "line 660,170 830,-20" \
    -blur 0x12 -evaluate multiply 0.07 \) -compose screen -composite "$tmp/top-sheen.png"
"$im" "$tmp/top-sheen.png" "$tmp/line.png" "$tmp/middle.png" "$tmp/line.png" "$tmp/bottom.png" \
    -append "$tmp/bands.png"
# The list panel behind the eight strips (18..218 x 161..391) and the details
# card (title band at 240,150; screenshot, fields and description below it).
"$im" "$tmp/bands.png" \
    -fill "$PANEL" -stroke "$PANEL_EDGE" -strokewidth 1 \
    -draw "roundrectangle 9,155 227,395 6,6" \
    -fill "$CARD" -stroke "$CARD_EDGE" \
    -draw "rectangle 234,183 798,395" \
    -stroke none -fill "$NAVY" -draw "rectangle 234,152 798,183" \
    "$tmp/fonas.png"
save_jpeg "$tmp/fonas.png" "$out/fonas.jpg"

# --- logo 261 x 154 at 0,0 --------------------------------------------------
# A disc (the collection comes on one) beside the product's name.
"$im" "$tmp/fonas.png" -crop 261x154+0+0 +repage \
    -stroke none -fill 'rgba(0,0,0,0.25)' -draw "circle 48,71 48,32" \
    -fill "$TEAL" -draw "circle 46,68 46,30" \
    -fill '#2E95A8' -draw "circle 46,68 46,42" \
    -fill "$TEAL_SOFT" -draw "path 'M 46,68 L 46,30 A 38,38 0 0,1 79,49 Z'" \
    -fill "$NAVY" -draw "circle 46,68 46,57" \
    -fill "$TEAL_SOFT" -draw "circle 46,68 46,62" \
    -fill "$NAVY" -draw "circle 46,68 46,65" \
    -font "$SANS_BOLD" -pointsize 32 -fill "$TEXT_LIGHT" -annotate +95+77 'SKARVEL' \
    -font "$SANS" -pointsize 13 -fill "$TEAL_SOFT" -annotate +97+97 'programų rinkinys' \
    -stroke "$TEAL" -strokewidth 2 -draw "line 97,84 248,84" \
    "$tmp/skarvel.png"
save_jpeg "$tmp/skarvel.png" "$out/skarvel.jpg"

# --- category headers 530 x 100 at 270,0 ------------------------------------
# header NAME TITLE SUBTITLE PICTOGRAM-DRAW-ARGS...
header() {
    name=$1; title=$2; subtitle=$3; shift 3
    "$im" "$tmp/fonas.png" -crop 530x100+270+0 +repage \
        -stroke none "$@" \
        -font "$SANS_BOLD" -pointsize 40 -fill "$TEXT_LIGHT" -annotate +160+54 "$title" \
        -font "$SANS" -pointsize 15 -fill "$TEAL_SOFT" -annotate +162+79 "$subtitle" \
        -stroke "$TEAL" -strokewidth 2 -draw "line 162,64 508,64" \
        "$tmp/$name.png"
    save_jpeg "$tmp/$name.png" "$out/buttons/$name.jpg"
}

# A game pad.
header zaidimai 'ŽAIDIMAI' 'žaidimų demonstracinės ir shareware versijos' \
    -fill "$TEAL" -draw "roundrectangle 34,28 134,78 24,24" \
    -fill "$NAVY" -draw "rectangle 50,48 74,56" -draw "rectangle 58,40 66,64" \
    -fill '#F2C14E' -draw "circle 108,44 108,38" \
    -fill '#E35D5D' -draw "circle 120,56 120,50" \
    -fill "$TEXT_LIGHT" -draw "circle 96,56 96,51" \
    -fill "$NAVY" -draw "roundrectangle 80,66 90,70 2,2"
# A sticking plaster: a patch, literally.
header papildymai 'PAPILDYMAI' 'pataisos ir papildymai žaidimams' \
    -fill "$TEAL" -draw "push graphic-context translate 84,52 rotate -28 roundrectangle -52,-17 52,17 16,16 pop graphic-context" \
    -fill "$TEAL_SOFT" -draw "push graphic-context translate 84,52 rotate -28 rectangle -16,-17 16,17 pop graphic-context" \
    -fill "$NAVY" -draw "push graphic-context translate 84,52 rotate -28 circle -7,-7 -7,-5 circle 7,-7 7,-5 circle -7,7 -7,9 circle 7,7 7,9 circle 0,0 0,2 pop graphic-context"
# A program window.
header programos 'PROGRAMOS' 'naudingos programos ir įrankiai' \
    -fill "$TEAL" -draw "roundrectangle 36,22 132,82 6,6" \
    -fill "$NAVY" -draw "rectangle 42,36 126,76" \
    -fill '#E35D5D' -draw "circle 44,29 44,26" -fill '#F2C14E' -draw "circle 54,29 54,26" \
    -fill "$TEXT_LIGHT" -draw "circle 64,29 64,26" \
    -fill "$TEAL_SOFT" -draw "rectangle 50,44 96,48" -draw "rectangle 50,54 114,58" -draw "rectangle 50,64 86,68"
# A film frame with a play mark.
header vaizdas 'VAIZDAS' 'vaizdo įrašai ir anonsai' \
    -fill "$TEAL" -draw "rectangle 30,26 138,78" \
    -fill "$NAVY" -draw "rectangle 36,26 40,30" -draw "rectangle 48,26 52,30" -draw "rectangle 60,26 64,30" \
    -draw "rectangle 72,26 76,30" -draw "rectangle 84,26 88,30" -draw "rectangle 96,26 100,30" \
    -draw "rectangle 108,26 112,30" -draw "rectangle 120,26 124,30" -draw "rectangle 132,26 136,30" \
    -draw "rectangle 36,74 40,78" -draw "rectangle 48,74 52,78" -draw "rectangle 60,74 64,78" \
    -draw "rectangle 72,74 76,78" -draw "rectangle 84,74 88,78" -draw "rectangle 96,74 100,78" \
    -draw "rectangle 108,74 112,78" -draw "rectangle 120,74 124,78" -draw "rectangle 132,74 136,78" \
    -draw "rectangle 34,34 134,70" \
    -fill "$TEXT_LIGHT" -draw "polygon 74,40 74,64 98,52"
cp "$out/buttons/zaidimai.jpg" "$out/aprasas.jpg"

# --- category buttons, normal and lit ----------------------------------------
# button NAME WIDTH WORD: a raised plate on the button row (y 100..130), the
# word centred; the lit picture is the same plate in red.
button() {
    name=$1; width=$2; word=$3
    right=$((width - 1))
    "$im" -size "${width}x31" gradient:'#3A5170'-'#223147' \
        -stroke none -fill "$TEAL" -draw "rectangle 1,27 $((right - 1)),28" \
        -fill none -stroke '#0F1722' -draw "rectangle 0,0 $right,30" \
        -stroke '#5C7697' -draw "line 1,1 $((right - 1)),1" \
        -stroke none -font "$SANS_BOLD" -pointsize 14 -fill "$TEXT_LIGHT" \
        -gravity center -annotate +0-1 "$word" \
        "$tmp/$name.png"
    "$im" -size "${width}x31" gradient:'#E65050'-'#A3232A' \
        -stroke none -fill '#FFC2C2' -draw "rectangle 1,27 $((right - 1)),28" \
        -fill none -stroke '#4A0C10' -draw "rectangle 0,0 $right,30" \
        -stroke '#F58C8C' -draw "line 1,1 $((right - 1)),1" \
        -stroke none -font "$SANS_BOLD" -pointsize 14 -fill '#FFFFFF' \
        -gravity center -annotate +0-1 "$word" \
        "$tmp/${name}_red.png"
    save_jpeg "$tmp/$name.png" "$out/buttons/$name.jpg"
    save_jpeg "$tmp/${name}_red.png" "$out/buttons/${name}_red.jpg"
    cp "$out/buttons/$name.jpg" "$out/$name.jpg"
}
button demo 81 DEMO
button shareware 141 SHAREWARE
button patch 97 PATCH
button software 132 SOFTWARE
button video 103 VIDEO

# --- list strip 200 x 20 (white bold text is centred on it) ------------------
# Rounded ends over the panel's colour, which is what lies around it.
"$im" -size 200x20 xc:"$PANEL" \
    \( -size 200x20 gradient:'#3F5878'-'#253650' \) \
    \( -size 200x20 xc:black -fill white -draw "roundrectangle 0,0 199,19 5,5" \) \
    -composite \
    -fill none -stroke '#1A2638' -draw "roundrectangle 0,0 199,19 5,5" \
    -stroke '#6682A4' -draw "line 5,1 194,1" \
    -stroke none -fill "$TEAL" -draw "rectangle 4,5 6,14" \
    "$tmp/strip.png"
save_jpeg "$tmp/strip.png" "$out/strip.jpg"

# --- credit 128 x 20 at 0,408 --------------------------------------------------
"$im" "$tmp/fonas.png" -crop 128x20+0+408 +repage \
    -font "$SANS" -pointsize 11 -fill "$TEXT_DIM" -annotate +10+14 '© 2026 Skarvel' \
    "$tmp/credit.png"
save_jpeg "$tmp/credit.png" "$out/credit.jpg"

# --- icon ------------------------------------------------------------------------
# The logo's disc on a navy tile with the initial; small sizes are scaled from
# the large one, which keeps them recognisable down to 16 pixels.
"$im" -size 256x256 xc:none \
    -fill "$NAVY" -draw "roundrectangle 8,8 247,247 44,44" \
    -fill "$TEAL" -draw "circle 128,128 128,30" \
    -fill '#2E95A8' -draw "circle 128,128 128,60" \
    -fill "$TEAL_SOFT" -draw "path 'M 128,128 L 128,30 A 98,98 0 0,1 213,79 Z'" \
    -fill "$NAVY" -draw "circle 128,128 128,72" \
    -font "$DEJAVU_BOLD" -pointsize 92 -fill "$TEXT_LIGHT" -gravity center -annotate +0+2 'S' \
    "$tmp/icon.png"
save_png "$tmp/icon.png" "$out/icon.png"
for size in 16 32 48 64 128 256; do
    "$im" "$tmp/icon.png" -filter Lanczos -resize "${size}x${size}" "$tmp/icon-$size.png"
    save_png "$tmp/icon-$size.png" "$out/icons/skarvel-$size.png"
done
# The window's icon as plain pixels (R, G, B, A bytes, row by row): the
# program sets it before its window first appears, without decoding a PNG.
"$im" "$out/icons/skarvel-64.png" -depth 8 "rgba:$out/icons/skarvel-64.rgba"

# Every picture must be exactly its control's size.
check_size() { # file WxH
    got=$($identify -format '%wx%h' "$1")
    if [ "$got" != "$2" ]; then echo "make-assets: $1 is $got, not $2" >&2; exit 1; fi
}
check_size "$out/fonas.jpg" 800x432
check_size "$out/skarvel.jpg" 261x154
check_size "$out/aprasas.jpg" 530x100
check_size "$out/strip.jpg" 200x20
check_size "$out/credit.jpg" 128x20
for h in zaidimai papildymai programos vaizdas; do check_size "$out/buttons/$h.jpg" 530x100; done
for b in demo:81 shareware:141 patch:97 software:132 video:103; do
    name=${b%%:*}; width=${b#*:}
    check_size "$out/$name.jpg" "${width}x31"
    check_size "$out/buttons/$name.jpg" "${width}x31"
    check_size "$out/buttons/${name}_red.jpg" "${width}x31"
done
for size in 16 32 48 64 128 256; do check_size "$out/icons/skarvel-$size.png" "${size}x${size}"; done

# --- mock-up of the whole window ---------------------------------------------------
# Every picture at its control's place, with sample texts where the labels go:
# for judging the artwork together, not a picture the program uses.
if [ -n "$mockup" ]; then
    "$im" "$out/fonas.jpg" \
        "$out/skarvel.jpg" -geometry +0+0 -composite \
        -fill "$NAVY" -draw "rectangle 240,150 792,182" \
        "$out/demo.jpg" -geometry +240+100 -composite \
        "$out/buttons/shareware_red.jpg" -geometry +322+100 -composite \
        "$out/patch.jpg" -geometry +462+100 -composite \
        "$out/software.jpg" -geometry +558+100 -composite \
        "$out/video.jpg" -geometry +689+100 -composite \
        "$out/aprasas.jpg" -geometry +270+0 -composite \
        "$out/strip.jpg" -geometry +18+161 -composite \
        "$out/strip.jpg" -geometry +18+191 -composite \
        "$out/strip.jpg" -geometry +18+221 -composite \
        "$out/strip.jpg" -geometry +18+251 -composite \
        "$out/strip.jpg" -geometry +18+281 -composite \
        "$out/strip.jpg" -geometry +18+311 -composite \
        "$out/strip.jpg" -geometry +18+341 -composite \
        "$out/strip.jpg" -geometry +18+371 -composite \
        "$out/credit.jpg" -geometry +0+408 -composite \
        -font "$DEJAVU_BOLD" -pointsize 11 -fill white \
        -annotate +70+175 'Žuvėdros skrydis' -annotate +64+205 'Kelias & Ratai' \
        -annotate +72+235 'Gintarinė pilis' -annotate +80+265 'Šešėlių miestas' \
        -font "$SANS_BOLD" -pointsize 27 -fill white -annotate +405+176 'Žuvėdros skrydis' \
        -fill '#5D7290' -draw "rectangle 240,190 459,354" \
        -font "$SANS" -pointsize 13 -fill black \
        -annotate +472+213 'Žanras:' -annotate +544+213 'Nuotykiai' \
        -annotate +472+233 'Kūrėjas:' -annotate +472+253 'Leidėjas:' \
        -annotate +472+273 'Dydis:' -annotate +544+273 '48,2 MB' \
        -annotate +544+293 'Demo versija' -annotate +472+313 'Reikalavimai:' \
        -annotate +472+337 'Linux, 256 MB RAM, 120 MB diske' \
        -annotate +240+373 'Skrisk virš Kuršių marių ir surink visas gintaro kruopeles, kol neužklupo audra.' \
        -fill red -annotate +544+233 'Baltijos vėjas' -annotate +544+253 'Skarvel leidyba' \
        -fill '#E1E1E1' -stroke '#6E6E6E' -draw "rectangle 664,400 768,428" -stroke none \
        -font "$SANS_BOLD" -fill black -annotate +686+419 'ĮDIEGTI' \
        "$mockup"
fi
