#!/bin/sh
# Makes Skarvel's sample collection in sample/collection/: the catalogue, the
# category headers and buttons, screenshots and big pictures, harmless install
# targets, pages about the (made-up) studios and three short videos. Every
# entry, picture and video is made up here and free to ship. The results are
# committed; run this again only to change the collection.
#
# Needs ImageMagick, iconv, the fonts Liberation Sans/Mono and DejaVu Sans
# (Debian: imagemagick, libc-bin, fonts-liberation2, fonts-dejavu-core), and
# ffmpeg with libvpx for the videos. Without ffmpeg the videos already in
# collection/videos/ are kept.
#
# The collection is laid out as the program expects to find it around itself:
#   data/       data.ini and the five category files (Windows-1257 with CRLF
#               line ends, as a Windows editor writes them; software.ini is
#               UTF-8 to show that both work)
#   buttons/    the four category headers and the normal and lit buttons
#               (drawn by assets/make-assets.sh)
#   screens/    220 x 165 screenshots       big/    640 x 480 big pictures
#   setup/      the "installers": scripts that only show a text about the entry
#   apie/       pages about the studios that the developer links open
#   videos/     the videos category's targets
# Names in the catalogue are written Windows-style (screens\zaidimai1.jpg),
# relative to the collection's root, which is the program's current directory.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$here/collection
assets=$here/../assets

if command -v magick >/dev/null 2>&1; then im="magick"; identify="magick identify"
else im="convert"; identify="identify"; fi

font_file() {
    f=$(fc-match -f '%{file}' "$1" 2>/dev/null || true)
    if [ -z "$f" ] || [ ! -f "$f" ]; then
        echo "make-sample: no font for '$1' (install fonts-liberation2 and fonts-dejavu-core)" >&2
        exit 1
    fi
    printf '%s' "$f"
}
SANS=$(font_file 'Liberation Sans')
SANS_BOLD=$(font_file 'Liberation Sans:bold')
MONO_BOLD=$(font_file 'Liberation Mono:bold')
MONO=$(font_file 'Liberation Mono')
DEJAVU=$(font_file 'DejaVu Sans')
DEJAVU_BOLD=$(font_file 'DejaVu Sans:bold')
DEJAVU_SERIF=$(font_file 'DejaVu Serif')

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Videos take a while and need ffmpeg: keep the ones there are when it is missing.
if [ -d "$root/videos" ]; then cp -a "$root/videos" "$tmp/old-videos"; fi
rm -rf "$root"
mkdir -p "$root/data" "$root/buttons" "$root/screens" "$root/big" "$root/setup" \
    "$root/apie" "$root/videos"

# ============================================================================
# The catalogue. Written here in UTF-8; write_ini converts it.
# Labels take "&" as an accelerator mark, so a literal ampersand is "&&".
# Every entry carries all thirteen keys: a key left out would keep the value of
# the entry shown before it.
# ============================================================================

# write_ini NAME ENCODING < text: CRLF line ends, in ENCODING (WINDOWS-1257 or UTF-8).
write_ini() {
    cp /dev/stdin "$tmp/$1.utf8"
    if [ "$2" = "UTF-8" ]; then
        cp "$tmp/$1.utf8" "$tmp/$1.enc"
    else
        iconv -f UTF-8 -t "$2" "$tmp/$1.utf8" >"$tmp/$1.enc"
    fi
    sed 's/$/\r/' "$tmp/$1.enc" >"$root/data/$1"
}

write_ini data.ini WINDOWS-1257 <<'EOF'
; Skarvel rinkinio pavadinimas (lango antraštė)
[Skarvel]
pavadinimas=Skarvel rinkinys 2026: žaidimai, programos ir vaizdo įrašai
EOF

write_ini zaidimai.ini WINDOWS-1257 <<'EOF'
; Žaidimų demonstracinės versijos (mygtukas DEMO)
[file1]
pavadinimas=Žuvėdros skrydis
kurejas=Baltijos vėjas
leidejas=Skarvel leidyba
dydis=48,2 MB
rusis=Arkadinis skraidymo žaidimas
reikalavimai=Linux arba Windows, 256 MB RAM, 120 MB vietos diske
aprasymas=Skrisk virš Kuršių marių, gaudyk vėją ir rink gintaro kruopeles, kol neužklupo audra. Demonstracinėje versijoje – trys pajūrio lygiai.
tipas=Demonstracinė versija
pic_small=screens\zaidimai1.jpg
install=setup\zaidimai1.sh
pic_big=big\zaidimai1.jpg
kurejo_linkas=apie\baltijos-vejas.html
leidejo_linkas=apie\skarvel-leidyba.html

[file2]
pavadinimas=Kelias && Ratai
kurejas=Nemuno bitai
leidejas=Skarvel leidyba
dydis=63,7 MB
rusis=Lenktynės
reikalavimai=Linux arba Windows, 512 MB RAM, 3D vaizdo plokštė
aprasymas=Lenktynės Lietuvos keliais: nuo Kauno senamiesčio grindinio iki Žemaitijos žvyrkelių. Demonstracinėje versijoje – dvi trasos ir trys automobiliai.
tipas=Demonstracinė versija
pic_small=screens\zaidimai2.jpg
install=setup\zaidimai2.sh
pic_big=big\zaidimai2.jpg
kurejo_linkas=apie\nemuno-bitai.html
leidejo_linkas=apie\skarvel-leidyba.html

[file3]
pavadinimas=Gintarinė pilis
kurejas=Pilies žaidimai
leidejas=Skarvel leidyba
dydis=152 MB
rusis=Nuotykių žaidimas
reikalavimai=Linux arba Windows, 512 MB RAM, 400 MB vietos diske
aprasymas=Senoji Gintarinė pilis vėl prabudo: požemiuose klajoja šešėliai, bokšte užrakinta kunigaikščio knyga. Išspręsk dvylika galvosūkių ir sužinok, kodėl laikrodis naktį muša trylika kartų.
tipas=Demonstracinė versija
pic_small=screens\zaidimai3.jpg
install=setup\zaidimai3.sh
pic_big=big\zaidimai3.jpg
kurejo_linkas=apie\pilies-zaidimai.html
leidejo_linkas=apie\skarvel-leidyba.html

[file4]
pavadinimas=Šešėlių miestas
kurejas=none
leidejas=Kopų studija
dydis=87,5 MB
rusis=Strategija
reikalavimai=Linux arba Windows, 1 GB RAM, 250 MB vietos diske
aprasymas=Naktinio miesto strategija: įžiebk gatvių žibintus, sutramdyk šešėlius ir išsaugok miestą iki aušros. Kūrėjai panoro likti nežinomi.
tipas=Demonstracinė versija
pic_small=screens\zaidimai4.jpg
install=setup\zaidimai4.sh
pic_big=big\zaidimai4.jpg
kurejo_linkas=none
leidejo_linkas=apie\kopu-studija.html

[file5]
pavadinimas=Ąžuolo sargai
kurejas=Kopų studija
leidejas=Girios leidykla
dydis=35,9 MB
rusis=Bokštų gynyba
reikalavimai=Linux arba Windows, 256 MB RAM, 80 MB vietos diske
aprasymas=Apsaugok šimtametį ąžuolą nuo kenkėjų antplūdžio: statyk sargybos bokštelius, kviesk geniukus į pagalbą ir atlaikyk dvidešimt bangų.
tipas=Demonstracinė versija
pic_small=screens\zaidimai5.jpg
install=setup\zaidimai5.sh
pic_big=big\zaidimai5.jpg
kurejo_linkas=apie\kopu-studija.html
leidejo_linkas=none

[file6]
pavadinimas=Šachmatų kampelis
kurejas=Kopų studija
leidejas=Skarvel leidyba
dydis=4,1 MB
rusis=Stalo žaidimas
reikalavimai=Linux arba Windows, 64 MB RAM
aprasymas=Šachmatai dviem žaidėjams prie vieno kompiuterio ir dvidešimt klasikinių uždavinių pradedantiesiems. Šis įrašas neturi ekrano nuotraukos.
tipas=Demonstracinė versija
pic_small=none
install=setup\zaidimai6.sh
pic_big=none
kurejo_linkas=apie\kopu-studija.html
leidejo_linkas=apie\skarvel-leidyba.html

[file7]
pavadinimas=Ūkio vasara
kurejas=Nemuno bitai
leidejas=Skarvel leidyba
dydis=71,3 MB
rusis=Ūkio simuliatorius
reikalavimai=Linux arba Windows, 512 MB RAM, 200 MB vietos diske
aprasymas=Užaugink derlių iki rudens: sėk, laistyk, prižiūrėk bites ir vežk braškes į Kėdainių turgų. Demonstracinė versija trunka vieną vasaros mėnesį.
tipas=Demonstracinė versija
pic_small=screens\zaidimai7.jpg
install=setup\zaidimai7.sh
pic_big=big\zaidimai7.jpg
kurejo_linkas=apie\nemuno-bitai.html
leidejo_linkas=apie\skarvel-leidyba.html

[file8]
pavadinimas=Žvaigždžių kelias
kurejas=Baltijos vėjas
leidejas=Skarvel leidyba
dydis=56,8 MB
rusis=Kosminis šaudyklių žaidimas
reikalavimai=Linux arba Windows, 256 MB RAM, 3D vaizdo plokštė
aprasymas=Palydėk krovininį laivą per asteroidų juostą iki Paukščių Tako pakraščio. Penki lygiai, trys ginklų rūšys ir vienas labai piktas kometų karalius.
tipas=Demonstracinė versija
pic_small=screens\zaidimai8.jpg
install=setup\zaidimai8.sh
pic_big=big\zaidimai8.jpg
kurejo_linkas=apie\baltijos-vejas.html
leidejo_linkas=apie\skarvel-leidyba.html
EOF

write_ini shareware.ini WINDOWS-1257 <<'EOF'
; Shareware žaidimai (mygtukas SHAREWARE)
[file1]
pavadinimas=Kaladėlių bokštas
kurejas=Kopų studija
leidejas=Skarvel leidyba
dydis=2,4 MB
rusis=Galvosūkis
reikalavimai=Linux arba Windows, 64 MB RAM
aprasymas=Krintančių kaladėlių galvosūkis su dvidešimčia greičio lygių. Išbandyk nemokamai trisdešimt dienų, o patikus – užsiregistruok.
tipas=Shareware, 30 dienų
pic_small=screens\shareware1.jpg
install=setup\shareware1.sh
pic_big=big\shareware1.jpg
kurejo_linkas=apie\kopu-studija.html
leidejo_linkas=apie\skarvel-leidyba.html

[file2]
pavadinimas=Minų laukas Plius
kurejas=Nemuno bitai
leidejas=Skarvel leidyba
dydis=1,8 MB
rusis=Logikos žaidimas
reikalavimai=Linux arba Windows, 32 MB RAM
aprasymas=Klasikinis minų laukas su šešiakampiais langeliais, rekordų lentele ir užuominomis. Registruota versija atveria didžiuosius laukus.
tipas=Shareware, 30 dienų
pic_small=screens\shareware2.jpg
install=setup\shareware2.sh
pic_big=big\shareware2.jpg
kurejo_linkas=apie\nemuno-bitai.html
leidejo_linkas=apie\skarvel-leidyba.html

[file3]
pavadinimas=Karalienės pasjansas
kurejas=Pilies žaidimai
leidejas=Skarvel leidyba
dydis=3,2 MB
rusis=Kortų žaidimas
reikalavimai=Linux arba Windows, 64 MB RAM
aprasymas=Dvylika pasjanso rūšių, gražios kortų malkos ir begalinis atšaukimas. Bandomojoje versijoje veikia trys rūšys.
tipas=Shareware, 3 rūšys
pic_small=screens\shareware3.jpg
install=setup\shareware3.sh
pic_big=big\shareware3.jpg
kurejo_linkas=apie\pilies-zaidimai.html
leidejo_linkas=apie\skarvel-leidyba.html

[file4]
pavadinimas=Gyvatėlė 2026
kurejas=Baltijos vėjas
leidejas=Skarvel leidyba
dydis=1,1 MB
rusis=Arkadinis žaidimas
reikalavimai=Linux arba Windows, 32 MB RAM
aprasymas=Gyvatėlė, kuri auga nuo kiekvieno obuolio. Dešimt labirintų, du žaidėjai prie vienos klaviatūros.
tipas=Shareware, 30 dienų
pic_small=screens\shareware4.jpg
install=setup\shareware4.sh
pic_big=big\shareware4.jpg
kurejo_linkas=apie\baltijos-vejas.html
leidejo_linkas=apie\skarvel-leidyba.html

[file5]
pavadinimas=Žodžių medžioklė
kurejas=Kopų studija
leidejas=Skarvel leidyba
dydis=5,6 MB
rusis=Žodžių žaidimas
reikalavimai=Linux arba Windows, 64 MB RAM
aprasymas=Surask lentelėje paslėptus lietuviškus žodžius – su visomis ą, č, ę, ė, į, š, ų, ū ir ž. Tinka ir mokyklai.
tipas=Shareware, 30 dienų
pic_small=screens\shareware5.jpg
install=setup\shareware5.sh
pic_big=big\shareware5.jpg
kurejo_linkas=apie\kopu-studija.html
leidejo_linkas=apie\skarvel-leidyba.html

[file6]
pavadinimas=none

[file7]
pavadinimas=none

[file8]
pavadinimas=none
EOF

write_ini patch.ini WINDOWS-1257 <<'EOF'
; Pataisos ir papildymai (mygtukas PATCH)
[file1]
pavadinimas=Žuvėdros skrydis 1.1
kurejas=Baltijos vėjas
leidejas=Skarvel leidyba
dydis=3,4 MB
rusis=Pataisa
reikalavimai=Žuvėdros skrydis 1.0
aprasymas=Ištaiso garso trūkinėjimą audros lygyje, prideda du naujus lygius ties Nida ir leidžia valdyti žaidimą pultu.
tipas=Pataisa
pic_small=screens\patch1.jpg
install=setup\patch1.sh
pic_big=big\patch1.jpg
kurejo_linkas=apie\baltijos-vejas.html
leidejo_linkas=apie\skarvel-leidyba.html

[file2]
pavadinimas=Kelias && Ratai: trasos
kurejas=Nemuno bitai
leidejas=Skarvel leidyba
dydis=22,9 MB
rusis=Papildymas
reikalavimai=Kelias && Ratai 1.0 arba naujesnė
aprasymas=Keturios naujos trasos: Kuršių nerija, Trakų pilis, Anykščių šilelis ir naktinis Vilnius.
tipas=Papildymas
pic_small=screens\patch2.jpg
install=setup\patch2.sh
pic_big=big\patch2.jpg
kurejo_linkas=apie\nemuno-bitai.html
leidejo_linkas=apie\skarvel-leidyba.html

[file3]
pavadinimas=Gintarinė pilis: English
kurejas=Pilies žaidimai
leidejas=Skarvel leidyba
dydis=6,0 MB
rusis=Vertimas
reikalavimai=Gintarinė pilis 1.0
aprasymas=Anglų kalbos subtitrai ir meniu tiems draugams, kurie dar nemoka lietuviškai.
tipas=Papildymas
pic_small=screens\patch3.jpg
install=setup\patch3.sh
pic_big=big\patch3.jpg
kurejo_linkas=apie\pilies-zaidimai.html
leidejo_linkas=apie\skarvel-leidyba.html

[file4]
pavadinimas=Šešėlių miestas 1.02
kurejas=none
leidejas=Kopų studija
dydis=1,7 MB
rusis=Pataisa
reikalavimai=Šešėlių miestas 1.0 arba 1.01
aprasymas=Pagreitina didelių miestų įkėlimą ir ištaiso išsaugojimo klaidą po dešimtos nakties.
tipas=Pataisa
pic_small=screens\patch4.jpg
install=setup\patch4.sh
pic_big=big\patch4.jpg
kurejo_linkas=none
leidejo_linkas=apie\kopu-studija.html

[file5]
pavadinimas=none

[file6]
pavadinimas=none

[file7]
pavadinimas=none

[file8]
pavadinimas=none
EOF

# The programs: the free projects the browser itself is built on, plus two
# made-up ones. Written in UTF-8.
write_ini software.ini UTF-8 <<'EOF'
; Programos (mygtukas SOFTWARE); šis failas – UTF-8
[file1]
pavadinimas=SDL 2 biblioteka
kurejas=SDL bendruomenė
leidejas=Debian projektas
dydis=1,6 MB
rusis=Daugialypės terpės biblioteka
reikalavimai=Debian 12: paketas libsdl2-2.0-0
aprasymas=Langai, įvykiai, klaviatūra ir pelė: ant SDL 2 pastatytas šios naršyklės langas. Laisva programa (zlib licencija).
tipas=Laisva programa
pic_small=screens\software1.jpg
install=setup\software1.sh
pic_big=big\software1.jpg
kurejo_linkas=https://www.libsdl.org/
leidejo_linkas=https://www.debian.org/

[file2]
pavadinimas=FreeType šriftų variklis
kurejas=FreeType projektas
leidejas=Debian projektas
dydis=0,8 MB
rusis=Šriftų piešimo biblioteka
reikalavimai=Debian 12: paketas libfreetype6
aprasymas=Piešia visas šios naršyklės raides – ir ą, č, ę, ė, į, š, ų, ū, ž. Laisva programa (FreeType arba GPL licencija).
tipas=Laisva programa
pic_small=screens\software2.jpg
install=setup\software2.sh
pic_big=big\software2.jpg
kurejo_linkas=https://freetype.org/
leidejo_linkas=https://www.debian.org/

[file3]
pavadinimas=libjpeg-turbo
kurejas=libjpeg-turbo projektas
leidejas=Debian projektas
dydis=0,6 MB
rusis=JPEG paveikslėlių kodekas
reikalavimai=Debian 12: paketas libturbojpeg0
aprasymas=Greitai išpakuoja kiekvieną šio rinkinio paveikslėlį, nuo mygtukų iki ekrano nuotraukų. Laisva programa (BSD ir IJG licencijos).
tipas=Laisva programa
pic_small=screens\software3.jpg
install=setup\software3.sh
pic_big=big\software3.jpg
kurejo_linkas=https://libjpeg-turbo.org/
leidejo_linkas=https://www.debian.org/

[file4]
pavadinimas=Plunksna
kurejas=Kopų studija
leidejas=Skarvel leidyba
dydis=3,9 MB
rusis=Teksto rengyklė
reikalavimai=Linux arba Windows, 64 MB RAM
aprasymas=Paprasta teksto rengyklė su lietuviška rašybos tikrinimo priemone, kabutėmis „taip“ ir brūkšniais – kaip reikia.
tipas=Nemokama programa
pic_small=screens\software4.jpg
install=setup\software4.sh
pic_big=big\software4.jpg
kurejo_linkas=apie\kopu-studija.html
leidejo_linkas=apie\skarvel-leidyba.html

[file5]
pavadinimas=Kadras
kurejas=Baltijos vėjas
leidejas=Skarvel leidyba
dydis=9,2 MB
rusis=Nuotraukų albumas
reikalavimai=Linux arba Windows, 256 MB RAM
aprasymas=Sudėlioja nuotraukas į albumus pagal datą ir vietą, sumažina jas el. laiškui ir parodo skaidrių peržiūrą.
tipas=Nemokama programa
pic_small=screens\software5.jpg
install=setup\software5.sh
pic_big=big\software5.jpg
kurejo_linkas=apie\baltijos-vejas.html
leidejo_linkas=apie\skarvel-leidyba.html

[file6]
pavadinimas=none

[file7]
pavadinimas=none

[file8]
pavadinimas=none
EOF

# video.ini gets the videos' real sizes, so it is written after them (below).

# ============================================================================
# Pictures: 640 x 480 big pictures drawn here, screenshots scaled from them.
# ============================================================================
cp "$assets"/buttons/*.jpg "$root/buttons/"

save_jpeg() { # source target [quality]
    "$im" "$1" -strip -interlace none -quality "${3:-82}" "$2"
}
# shot NAME: big/NAME.jpg from $tmp/NAME.png and screens/NAME.jpg scaled from it.
shot() {
    save_jpeg "$tmp/$1.png" "$root/big/$1.jpg"
    "$im" "$tmp/$1.png" -filter Lanczos -resize 220x165 -unsharp 0x0.6 "$tmp/$1-small.png"
    save_jpeg "$tmp/$1-small.png" "$root/screens/$1.jpg" 88
}
# hud FILE LEFT-TEXT RIGHT-TEXT: the game's name and a counter, as a game shows them.
hud() {
    "$im" "$1" -font "$SANS_BOLD" -pointsize 30 \
        -fill 'rgba(0,0,0,0.55)' -annotate +22+44 "$2" -fill white -annotate +20+42 "$2" \
        -gravity northeast -pointsize 22 \
        -fill 'rgba(0,0,0,0.55)' -annotate +18+22 "$3" -fill '#FFE38A' -annotate +20+20 "$3" \
        "$1"
}
# Seeded scatter of small shapes: scatter SEED COUNT X0 Y0 W H KIND MAXR.
scatter() {
    awk -v s="$1" -v n="$2" -v x0="$3" -v y0="$4" -v w="$5" -v h="$6" -v k="$7" -v r="$8" 'BEGIN {
        srand(s)
        for (i = 0; i < n; i++) {
            x = int(x0 + rand() * w); y = int(y0 + rand() * h); rr = 1 + int(rand() * r)
            if (k == "circle") printf "circle %d,%d %d,%d ", x, y, x + rr, y
            else printf "rectangle %d,%d %d,%d ", x, y, x + rr, y + rr
        }
    }'
}
# Waves: wave_lines BASE-Y PHASE COUNT -> polylines across the width.
wave_lines() {
    awk -v b="$1" -v p="$2" -v n="$3" 'BEGIN {
        for (j = 0; j < n; j++) {
            printf "polyline"
            y0 = b + j * 34
            for (x = -10; x <= 650; x += 20) printf " %d,%d", x, y0 + 5 * sin((x + p * (1 + j * 0.4)) / 28)
            printf " "
        }
    }'
}

# --- the games ---------------------------------------------------------------
# sky FILE GULL-X PHASE: the sea, the sun and a gull.
scene_sky() {
    gx=$2; gy=$((190 + ($2 % 40) / 4))
    "$im" -size 640x300 gradient:'#7CC6EE'-'#FBE3B8' \
        \( -size 640x180 gradient:'#2F86B5'-'#0D3F66' \) -append +repage \
        -fill '#FFF1C4' -draw "circle 470,250 470,196" \
        -fill none -stroke 'rgba(255,255,255,0.55)' -strokewidth 3 -draw "$(wave_lines 330 "$3" 4)" \
        -stroke none -fill '#E8A33A' -draw "$(scatter 7 9 60 90 520 160 circle 5)" \
        -fill none -stroke '#1E2630' -strokewidth 7 \
        -draw "stroke-linecap round path 'M $((gx - 60)),$gy Q $((gx - 30)),$((gy - 34)) $gx,$((gy + 2)) Q $((gx + 30)),$((gy - 34)) $((gx + 60)),$gy'" \
        -strokewidth 3 \
        -draw "stroke-linecap round path 'M 120,120 Q 132,108 144,121 Q 156,108 168,120'" \
        -draw "stroke-linecap round path 'M 560,90 Q 569,81 578,91 Q 587,81 596,90'" \
        "$1"
}
scene_sky "$tmp/zaidimai1.png" 300 0
hud "$tmp/zaidimai1.png" 'Žuvėdros skrydis' 'Gintaras: 12'
shot zaidimai1

# road FILE PHASE(0..1 as 0..99) CAR-X: a country road with a car ahead.
scene_road() {
    dashes=$(awk -v p="$2" 'BEGIN {
        for (k = 0; k < 9; k++) {
            t1 = (k + p / 100) / 9; t2 = t1 + 0.05
            y1 = 200 + 280 * t1 * t1; y2 = 200 + 280 * t2 * t2
            w1 = 2 + 14 * t1 * t1; w2 = 2 + 14 * t2 * t2
            printf "polygon %d,%d %d,%d %d,%d %d,%d ", 320 - w1, y1, 320 + w1, y1, 320 + w2, y2, 320 - w2, y2
        }
    }')
    cx=$3
    "$im" -size 640x200 gradient:'#6FB8EA'-'#DDF2FF' \
        \( -size 640x280 gradient:'#6DB04F'-'#3E7D2E' \) -append +repage \
        -fill '#2F6B2A' -draw "$(scatter 11 14 0 170 200 60 circle 26)" -draw "$(scatter 12 14 440 170 200 60 circle 26)" \
        -fill '#4F565E' -draw "polygon 296,200 344,200 640,480 0,480" \
        -stroke white -strokewidth 5 -draw "line 296,200 0,480" -draw "line 344,200 640,480" -stroke none \
        -fill white -draw "$dashes" \
        -fill '#2D6FD6' -draw "roundrectangle $((cx - 34)),238 $((cx + 34)),276 8,8" \
        -fill '#A8D4FF' -draw "rectangle $((cx - 24)),242 $((cx + 24)),254" \
        -fill '#111111' -draw "rectangle $((cx - 32)),274 $((cx - 18)),282" -draw "rectangle $((cx + 18)),274 $((cx + 32)),282" \
        -fill '#D63A3A' -draw "roundrectangle 236,372 404,460 18,18" \
        -fill '#30343A' -draw "roundrectangle 262,382 378,418 8,8" \
        -fill '#FFD34D' -draw "rectangle 244,430 270,444" -draw "rectangle 370,430 396,444" \
        -fill '#111111' -draw "rectangle 240,458 280,478" -draw "rectangle 360,458 400,478" \
        "$1"
}
scene_road "$tmp/zaidimai2.png" 30 350
hud "$tmp/zaidimai2.png" 'Kelias & Ratai' 'Ratas 2/3   124 km/h'
shot zaidimai2

scene_castle() {
    "$im" -size 640x480 gradient:'#0E1633'-'#4A2F66' \
        -fill '#F4EBD0' -draw "$(scatter 21 60 0 0 640 260 circle 1)" \
        -fill '#FFF6D8' -draw "circle 520,100 520,62" -fill '#DCCFA8' -draw "circle 508,92 508,84" \
        -fill '#1B1630' -draw "polygon 0,400 120,330 260,360 400,320 640,380 640,480 0,480" \
        -fill '#120E1E' \
        -draw "rectangle 180,250 460,420" \
        -draw "rectangle 150,170 220,420" -draw "rectangle 420,170 490,420" -draw "rectangle 285,120 355,420" \
        -draw "polygon 140,172 185,100 230,172" -draw "polygon 410,172 455,100 500,172" -draw "polygon 275,122 320,40 365,122" \
        -draw "$(awk 'BEGIN { for (x = 180; x < 460; x += 28) printf "rectangle %d,236 %d,252 ", x, x + 14 }')" \
        -fill '#FFC84A' \
        -draw "rectangle 178,200 192,222" -draw "rectangle 448,200 462,222" -draw "rectangle 312,150 328,176" \
        -draw "rectangle 240,300 254,320" -draw "rectangle 386,300 400,320" -draw "rectangle 312,230 328,256" \
        -fill '#3A2A12' -draw "roundrectangle 300,350 340,420 14,14" \
        -fill 'rgba(255,200,74,0.35)' -draw "circle 320,163 320,140" \
        "$1"
}
scene_castle "$tmp/zaidimai3.png"
hud "$tmp/zaidimai3.png" 'Gintarinė pilis' 'Galvosūkiai: 3/12'
shot zaidimai3

scene_city() {
    buildings=$(awk 'BEGIN { srand(31); x = 0
        while (x < 640) { w = 40 + int(rand() * 50); h = 120 + int(rand() * 220)
            printf "rectangle %d,%d %d,480 ", x, 480 - h, x + w - 4; x += w } }')
    windows=$(awk 'BEGIN { srand(32)
        for (i = 0; i < 150; i++) { x = int(rand() * 620); y = 170 + int(rand() * 280)
            printf "rectangle %d,%d %d,%d ", x, y, x + 6, y + 9 } }')
    "$im" -size 640x480 gradient:'#0B1F2A'-'#2C5E6E' \
        -fill '#D9F2F2' -draw "circle 120,90 120,70" \
        -fill '#08141B' -draw "$buildings" \
        -fill '#FFD76A' -draw "$windows" \
        \( -size 640x480 gradient:'rgba(180,220,220,0)'-'rgba(180,220,220,0.45)' \) -composite \
        -fill 'rgba(255,220,120,0.5)' -draw "circle 200,420 200,396" -draw "circle 460,420 460,396" \
        -fill '#FFE9A8' -draw "circle 200,420 200,412" -draw "circle 460,420 460,412" \
        "$1"
}
scene_city "$tmp/zaidimai4.png"
hud "$tmp/zaidimai4.png" 'Šešėlių miestas' 'Šviesa: 68 %%'
shot zaidimai4

scene_forest() {
    trees=$(awk 'BEGIN { srand(41)
        for (i = 0; i < 26; i++) { x = int(rand() * 640); y = 250 + int(rand() * 60); h = 60 + int(rand() * 60)
            printf "polygon %d,%d %d,%d %d,%d ", x - h / 3, y + h, x, y, x + h / 3, y + h } }')
    "$im" -size 640x480 gradient:'#BFE3B0'-'#F3F8DA' \
        -fill '#6E9D4E' -draw "rectangle 0,330 640,480" \
        -fill '#2E5A2A' -draw "$trees" \
        -fill '#D9C9A0' -draw "polygon 0,430 200,380 420,400 640,360 640,390 420,430 200,410 0,460" \
        -fill '#6B4A2A' -draw "rectangle 300,250 340,400" \
        -fill '#3F7A34' -draw "circle 320,200 320,130" -draw "circle 260,230 260,180" -draw "circle 380,230 380,180" \
        -fill '#4E8F3E' -draw "circle 300,180 300,140" -draw "circle 350,170 350,132" \
        -fill '#8A6238' -draw "rectangle 130,330 150,380" -draw "rectangle 480,320 500,372" \
        -fill '#C0392B' -draw "polygon 124,332 140,306 156,332" -draw "polygon 474,322 490,296 506,322" \
        -fill '#5A4028' -draw "$(scatter 43 12 30 400 580 60 circle 5)" \
        "$1"
}
scene_forest "$tmp/zaidimai5.png"
hud "$tmp/zaidimai5.png" 'Ąžuolo sargai' 'Banga 3/20'
shot zaidimai5

scene_farm() {
    "$im" -size 640x480 gradient:'#8FD3FF'-'#FFF4D0' \
        -fill '#FFE07A' -draw "circle 110,90 110,50" \
        -fill '#E9C75A' -draw "polygon 0,260 640,240 640,300 0,330" \
        -fill '#9CC35A' -draw "polygon 0,330 640,300 640,370 0,410" \
        -fill '#C9A347' -draw "polygon 0,410 640,370 640,430 0,480" \
        -fill '#7DAF45' -draw "polygon 0,480 640,430 640,480" \
        -fill '#B8322B' -draw "rectangle 420,170 560,280" -fill '#7A1F1A' -draw "polygon 405,172 490,110 575,172" \
        -fill white -draw "rectangle 470,210 510,280" -fill '#B8322B' -draw "rectangle 476,216 504,280" \
        -stroke white -strokewidth 4 -draw "line 476,216 504,280" -draw "line 504,216 476,280" -stroke none \
        -fill '#D63A3A' -draw "$(scatter 51 30 20 330 380 120 circle 4)" \
        "$1"
}
scene_farm "$tmp/zaidimai7.png"
hud "$tmp/zaidimai7.png" 'Ūkio vasara' 'Derlius: 340 kg'
shot zaidimai7

scene_space() {
    "$im" -size 640x480 gradient:'#03040A'-'#141E46' \
        -fill white -draw "$(scatter 61 120 0 0 640 480 circle 1)" \
        -fill '#C86B3C' -draw "circle 470,150 470,80" -fill '#E59A62' -draw "circle 450,130 450,95" \
        -fill none -stroke '#E8C9A0' -strokewidth 6 -draw "ellipse 470,150 120,26 0,360" -stroke none \
        -fill '#8A8F99' -draw "circle 150,120 150,100" -draw "circle 220,300 220,288" -draw "circle 540,360 540,340" \
        -fill '#3CB4C8' -draw "polygon 300,440 330,360 360,440 330,420" \
        -fill '#FF5A5A' -draw "rectangle 328,250 332,340" -draw "rectangle 328,160 332,230" \
        -fill '#FFD34D' -draw "polygon 318,440 330,470 342,440" \
        "$1"
}
scene_space "$tmp/zaidimai8.png"
hud "$tmp/zaidimai8.png" 'Žvaigždžių kelias' 'Gyvybės: 3'
shot zaidimai8

# --- the shareware -------------------------------------------------------------
scene_blocks() {
    cells=$(awk 'BEGIN { srand(71)
        split("#E35D5D #F2C14E #3CB4C8 #7BC86C #9B6FD6 #F08A3C", c, " ")
        for (r = 0; r < 18; r++) for (k = 0; k < 10; k++) {
            if (r < 11 || rand() < 0.25) continue
            printf "fill %s rectangle %d,%d %d,%d ", c[1 + int(rand() * 6)], 201 + k * 24, 28 + r * 24, 223 + k * 24, 50 + r * 24 } }')
    "$im" -size 640x480 gradient:'#232850'-'#10132A' \
        -fill '#0B0E22' -stroke '#3A4178' -draw "rectangle 198,24 442,462" -stroke none \
        -draw "$cells" \
        -fill '#9B6FD6' -draw "rectangle 297,100 319,122" -draw "rectangle 321,100 343,122" -draw "rectangle 345,100 367,122" -draw "rectangle 321,124 343,146" \
        -fill '#0B0E22' -stroke '#3A4178' -draw "rectangle 470,120 610,230" -stroke none \
        -fill '#3CB4C8' -draw "rectangle 506,160 528,182" -draw "rectangle 530,160 552,182" -draw "rectangle 530,184 552,206" -draw "rectangle 554,184 576,206" \
        -font "$SANS_BOLD" -pointsize 20 -fill '#C9D2FF' -annotate +470+110 'Kitas' \
        -annotate +470+280 'Taškai' -fill white -pointsize 28 -annotate +470+314 '12 480' \
        -fill '#C9D2FF' -pointsize 20 -annotate +470+360 'Lygis' -fill white -pointsize 28 -annotate +470+394 '7' \
        "$1"
}
scene_blocks "$tmp/shareware1.png"
hud "$tmp/shareware1.png" 'Kaladėlių bokštas' 'Shareware'
shot shareware1

scene_mines() {
    grid=$(awk 'BEGIN { srand(81)
        for (r = 0; r < 11; r++) for (k = 0; k < 16; k++) {
            x = 64 + k * 32; y = 90 + r * 32; open = (k > 2 && k < 12 && r > 1 && r < 9) || rand() < 0.2
            if (open) printf "fill #E4E8EE rectangle %d,%d %d,%d ", x, y, x + 31, y + 31
            else printf "fill #9AA6B6 rectangle %d,%d %d,%d fill #C4CDD8 rectangle %d,%d %d,%d ", x, y, x + 31, y + 31, x + 2, y + 2, x + 27, y + 27 } }')
    numbers=$(awk 'BEGIN { srand(82); split("#2D6FD6 #2E8B3E #D63A3A #6A2FA0", c, " ")
        for (i = 0; i < 26; i++) { k = 3 + int(rand() * 9); r = 2 + int(rand() * 7); n = 1 + int(rand() * 4)
            printf "-fill %s -annotate +%d+%d %d ", c[n], 64 + k * 32 + 10, 90 + r * 32 + 24, n } }')
    # shellcheck disable=SC2086 # $numbers is a list of options
    "$im" -size 640x480 xc:'#B7C1CE' \
        -fill '#9AA6B6' -draw "rectangle 56,82 584,450" -draw "$grid" \
        -font "$SANS_BOLD" -pointsize 22 $numbers \
        -fill '#D63A3A' -draw "polygon 110,102 110,118 124,110" -draw "polygon 494,326 494,342 508,334" \
        -fill '#222222' -draw "rectangle 108,102 110,124" -draw "rectangle 492,326 494,348" \
        -fill '#1A1A1A' -draw "rectangle 460,22 560,62" -font "$MONO_BOLD" -pointsize 32 -fill '#FF3B30' -annotate +470+54 '040' \
        "$1"
}
scene_mines "$tmp/shareware2.png"
hud "$tmp/shareware2.png" 'Minų laukas Plius' ''
shot shareware2

scene_cards() {
    awk 'BEGIN { split("♠ ♥ ♦ ♣", s, " "); split("A 2 3 4 5 6 7 8 9 10 J Q K", v, " "); srand(91)
        for (k = 0; k < 7; k++) for (r = 0; r <= k && r < 5; r++) {
            x = 30 + k * 86; y = 130 + r * 44
            printf "fill \"white\" stroke \"#555555\" roundrectangle %d,%d %d,%d 8,8 stroke none\n", x, y, x + 74, y + 104
            if (r == k || r == 4) {
                n = 1 + int(rand() * 4); col = (n == 2 || n == 3) ? "#C62828" : "#111111"
                printf "fill \"%s\" text %d,%d \"%s%s\"\n", col, x + 8, y + 28, v[1 + int(rand() * 13)], s[n]
            } else printf "fill \"#2D6FD6\" roundrectangle %d,%d %d,%d 5,5\n", x + 5, y + 5, x + 69, y + 40
        } }' >"$tmp/cards.mvg"
    "$im" -size 640x480 gradient:'#23804A'-'#0F4A27' \
        -fill 'rgba(255,255,255,0.25)' -draw 'roundrectangle 30,60 104,100 8,8' -draw 'roundrectangle 116,60 190,100 8,8' \
        -draw 'roundrectangle 374,60 448,100 8,8' -draw 'roundrectangle 460,60 534,100 8,8' \
        -font "$DEJAVU" -pointsize 22 -draw "$(cat "$tmp/cards.mvg")" \
        "$1"
}
scene_cards "$tmp/shareware3.png"
hud "$tmp/shareware3.png" 'Karalienės pasjansas' 'Ėjimai: 42'
shot shareware3

scene_snake() {
    "$im" -size 640x480 xc:'#10261A' \
        -stroke '#173424' -draw "$(awk 'BEGIN { for (x = 0; x < 640; x += 32) printf "line %d,0 %d,480 ", x, x; for (y = 0; y < 480; y += 32) printf "line 0,%d 640,%d ", y, y }')" \
        -stroke '#6BDB5A' -strokewidth 24 -fill none \
        -draw "stroke-linecap round stroke-linejoin round polyline 112,400 112,304 272,304 272,176 432,176 432,112" -stroke none \
        -fill '#8CF07A' -draw "circle 432,112 432,96" -fill '#10261A' -draw "circle 426,106 426,103" -draw "circle 438,106 438,103" \
        -fill '#E53935' -draw "circle 528,208 528,194" -fill '#5D4037' -draw "rectangle 527,186 530,194" \
        -fill '#F2C14E' -draw "rectangle 0,0 640,4" -draw "rectangle 0,476 640,480" \
        "$1"
}
scene_snake "$tmp/shareware4.png"
hud "$tmp/shareware4.png" 'Gyvatėlė 2026' 'Obuoliai: 17'
shot shareware4

scene_words() {
    # Letters are space-separated tokens: mawk splits and cuts bytes, not letters.
    awk 'BEGIN { srand(101)
        split("G I N T A R A S", w1, " "); split("Ž U V Ė D R A", w2, " "); split("Ą Ž U O L A S", w3, " ")
        n = split("A Ą B C Č D E Ę Ė F G H I Į Y J K L M N O P R S Š T U Ų Ū V Z Ž", abc, " ")
        for (r = 0; r < 8; r++) for (k = 0; k < 10; k++) {
            ch = abc[1 + int(rand() * n)]
            if (r == 1 && k < 8) ch = w1[k + 1]
            if (k == 8 && r < 7) ch = w2[r + 1]
            if (r == 6 && k < 7) ch = w3[k + 1]
            printf "text %d,%d \"%s\"\n", 48 + k * 42, 120 + r * 42, ch } }' >"$tmp/letters.mvg"
    "$im" -size 640x480 gradient:'#FBF3DF'-'#EAD9B0' \
        -fill 'rgba(60,180,200,0.35)' -draw 'roundrectangle 36,90 376,128 14,14' \
        -fill 'rgba(227,93,93,0.35)' -draw 'roundrectangle 370,86 412,384 14,14' \
        -fill 'rgba(242,193,78,0.45)' -draw 'roundrectangle 36,342 334,380 14,14' \
        -font "$MONO_BOLD" -pointsize 28 -fill '#3A2E1E' -draw "$(cat "$tmp/letters.mvg")" \
        -font "$SANS_BOLD" -pointsize 18 -fill '#3A2E1E' -annotate +460+130 'Rasti žodžiai:' \
        -font "$SANS" -fill '#1F6F7E' -annotate +460+162 'GINTARAS' -fill '#B23A3A' -annotate +460+190 'ŽUVĖDRA' \
        -fill '#9A7A1E' -annotate +460+218 'ĄŽUOLAS' -fill '#7A6A50' -annotate +460+246 '? ? ?' \
        "$1"
}
scene_words "$tmp/shareware5.png"
hud "$tmp/shareware5.png" 'Žodžių medžioklė' 'Liko: 3'
shot shareware5

# --- the patches: their game with a ribbon ----------------------------------------
patch_of() { # NAME GAME RIBBON HUE
    "$im" -background none -font "$SANS_BOLD" -pointsize 22 -fill white label:"$3" -rotate -45 "$tmp/ribbon.png"
    "$im" "$tmp/$2.png" -modulate 100,85,"$4" \
        -fill '#D63A3A' -draw "polygon 640,260 640,360 520,480 420,480" \
        -fill 'rgba(0,0,0,0.25)' -draw "polygon 640,360 640,370 530,480 520,480" \
        "$tmp/ribbon.png" -gravity center -geometry +235+155 -composite \
        "$tmp/$1.png"
    shot "$1"
}
patch_of patch1 zaidimai1 'PATAISA 1.1' 100
patch_of patch2 zaidimai2 'NAUJOS TRASOS' 95
patch_of patch3 zaidimai3 'ENGLISH' 100
patch_of patch4 zaidimai4 'PATAISA 1.02' 105

# --- the programs: an application window on a desktop --------------------------------
# app_window FILE TITLE -> a window frame whose client area is 40..600 x 76..440.
app_window() {
    "$im" -size 640x480 gradient:'#4A6C8C'-'#1E2A3A' \
        -fill 'rgba(0,0,0,0.35)' -draw "roundrectangle 46,46 610,452 8,8" \
        -fill '#F4F6F8' -stroke '#8896A6' -draw "roundrectangle 36,36 602,444 8,8" -stroke none \
        -fill '#1E2A3A' -draw "roundrectangle 37,37 601,74 8,8" -draw "rectangle 37,60 601,74" \
        -fill '#E35D5D' -draw "circle 580,55 580,48" -fill '#F2C14E' -draw "circle 558,55 558,48" \
        -fill '#7BC86C' -draw "circle 536,55 536,48" \
        -font "$SANS_BOLD" -pointsize 17 -fill '#E9EFF6' -annotate +52+62 "$2" \
        "$1"
}
app_window "$tmp/software1.png" 'SDL 2 – bandomasis langas'
"$im" "$tmp/software1.png" \
    \( -size 560x364 gradient:'#101828'-'#283C64' \) -geometry +40+76 -composite \
    -fill '#E35D5D' -draw "rectangle 90,120 230,230" -fill '#3CB4C8' -draw "circle 330,200 330,130" \
    -fill '#F2C14E' -draw "polygon 440,240 520,110 580,240" -fill '#7BC86C' -draw "roundrectangle 90,280 300,400 20,20" \
    -fill '#9B6FD6' -draw "circle 380,400 380,384" -draw "circle 420,400 420,388" -draw "circle 452,400 452,392" \
    -font "$SANS_BOLD" -pointsize 44 -fill white -annotate +380+340 'SDL 2' \
    "$tmp/software1.png"
shot software1

app_window "$tmp/software2.png" 'FreeType – šriftų peržiūra'
"$im" "$tmp/software2.png" \
    -font "$DEJAVU_SERIF" -pointsize 72 -fill '#1E2A3A' -annotate +70+170 'Ąą Čč Ęę Ėė' \
    -font "$DEJAVU" -pointsize 56 -fill '#2E95A8' -annotate +70+250 'Įį Šš Ųų Ūū Žž' \
    -font "$SANS" -pointsize 20 -fill '#333333' -annotate +70+310 'Liberation Sans: Greita rudoji lapė peršoka tinginį šunį.' \
    -font "$MONO" -pointsize 18 -annotate +70+345 'Liberation Mono: 0123456789 „kabutės“' \
    -fill '#8896A6' -draw "rectangle 70,380 570,381" \
    -font "$SANS" -pointsize 16 -fill '#555555' -annotate +70+410 'FreeType 2 – 12, 20, 56 ir 72 taškų raidės' \
    "$tmp/software2.png"
shot software2

app_window "$tmp/software3.png" 'libjpeg-turbo – 8 × 8 blokai'
"$im" -seed 5 -size 260x340 plasma:'#E8A33A'-'#2F86B5' -blur 0x2 "$tmp/photo.png"
"$im" "$tmp/photo.png" -crop 40x40+110+150 +repage -scale 280x280 \
    -fill none -stroke 'rgba(255,255,255,0.7)' \
    -draw "$(awk 'BEGIN { for (i = 0; i <= 280; i += 56) printf "line %d,0 %d,280 line 0,%d 280,%d ", i, i, i, i }')" \
    "$tmp/zoom.png"
"$im" "$tmp/software3.png" "$tmp/photo.png" -geometry +50+88 -composite \
    "$tmp/zoom.png" -geometry +312+88 -composite \
    -fill none -stroke '#D63A3A' -strokewidth 2 -draw "rectangle 160,238 200,278" -draw "line 200,238 312,88" \
    -stroke none -font "$SANS_BOLD" -pointsize 18 -fill '#1E2A3A' -annotate +312+400 'Kokybė 82 %%, 4:2:0' \
    "$tmp/software3.png"
shot software3

app_window "$tmp/software4.png" 'Plunksna – laiškas.txt'
"$im" "$tmp/software4.png" \
    -fill '#E2E7ED' -draw "rectangle 37,75 601,100" \
    -font "$SANS" -pointsize 15 -fill '#1E2A3A' -annotate +52+93 'Failas   Taisa   Rodymas   Rašyba   Pagalba' \
    -font "$MONO" -pointsize 18 -fill '#222222' \
    -annotate +60+140 'Mielas Jonai,' \
    -annotate +60+176 'siunčiu tau „Skarvel“ rinkinį – jame rasi' \
    -annotate +60+204 'žaidimų, programų ir net vaizdo įrašų.' \
    -annotate +60+240 'Ąžuolų lapai jau gelsta, o mūsų šuo' \
    -annotate +60+268 'vis dar gaudo žuvėdras pajūryje.' \
    -annotate +60+304 'Iki pasimatymo!' \
    -fill none -stroke '#D63A3A' -draw "line 296,272 346,272" -stroke none \
    -fill '#1E2A3A' -draw "rectangle 234,292 236,312" \
    -fill '#E2E7ED' -draw "rectangle 37,418 601,443" \
    -font "$SANS" -pointsize 14 -fill '#555555' -annotate +52+436 'Eilutė 6, stulpelis 17    UTF-8    Rašyba: lietuvių' \
    "$tmp/software4.png"
shot software4

app_window "$tmp/software5.png" 'Kadras – Pajūris 2026'
thumbs=""
i=0
for c in '#2F86B5:#FBE3B8' '#3E7D2E:#DDF2FF' '#4A2F66:#FFC84A' '#0D3F66:#7CC6EE' '#C86B3C:#141E46' \
         '#E9C75A:#8FD3FF' '#23804A:#F3F8DA' '#B8322B:#FFF4D0' '#1E2A3A:#3CB4C8'; do
    x=$((60 + (i % 3) * 180)); y=$((92 + (i / 3) * 116))
    "$im" -size 160x100 gradient:"${c%%:*}"-"${c#*:}" -fill 'rgba(255,255,255,0.6)' \
        -draw "circle $((40 + i * 9)),40 $((40 + i * 9)),$((14 + i % 3 * 4))" "$tmp/thumb$i.png"
    thumbs="$thumbs $tmp/thumb$i.png -geometry +$x+$y -composite"
    i=$((i + 1))
done
# shellcheck disable=SC2086 # $thumbs is a list of options
"$im" "$tmp/software5.png" $thumbs "$tmp/software5.png"
shot software5

# ============================================================================
# The videos: frames drawn here, encoded with ffmpeg (VP9 in WebM, no sound).
# ============================================================================
encode() { # NAME FRAME-DIR WIDTH
    ffmpeg -v error -y -framerate 12 -i "$2/%03d.png" -vf "scale=$3:-2" -c:v libvpx-vp9 -b:v 0 -crf 40 \
        -deadline good -cpu-used 2 -pix_fmt yuv420p -an -map_metadata -1 -fflags +bitexact \
        "$root/videos/$1.webm"
}
have_ffmpeg=0
if command -v ffmpeg >/dev/null 2>&1; then have_ffmpeg=1; fi

# The gull flies across the bay; the title comes up at the end.
frames="$tmp/frames-gull"; mkdir -p "$frames"
n=0
while [ $n -lt 48 ]; do
    f=$(printf '%s/%03d.png' "$frames" $n)
    scene_sky "$f" $((60 + n * 11)) $((n * 9))
    if [ $n -ge 28 ]; then
        a=$(awk -v n=$n 'BEGIN { a = (n - 28) / 12; if (a > 1) a = 1; printf "%.2f", a }')
        "$im" "$f" -font "$SANS_BOLD" -pointsize 54 -gravity center \
            -fill "rgba(0,0,0,$(awk -v a="$a" 'BEGIN { printf "%.2f", a * 0.5 }'))" -annotate +3-137 'Žuvėdros skrydis' \
            -fill "rgba(255,255,255,$a)" -annotate +0-140 'Žuvėdros skrydis' "$f"
    fi
    n=$((n + 1))
done
cp "$frames/036.png" "$tmp/video1.png"
"$im" "$tmp/video1.png" -fill 'rgba(0,0,0,0.45)' -draw "circle 320,300 320,250" \
    -fill white -draw "polygon 302,272 302,328 348,300" "$tmp/video1.png"
shot video1
if [ $have_ffmpeg = 1 ]; then encode zuvedros-skrydis "$frames" 480; fi

# The road runs under the car; the car ahead draws away.
frames="$tmp/frames-road"; mkdir -p "$frames"
n=0
while [ $n -lt 48 ]; do
    f=$(printf '%s/%03d.png' "$frames" $n)
    scene_road "$f" $(((n * 23) % 100)) $((340 - n / 2))
    hud "$f" 'Kelias & Ratai' "$((118 + n / 4)) km/h"
    n=$((n + 1))
done
cp "$frames/020.png" "$tmp/video2.png"
"$im" "$tmp/video2.png" -fill 'rgba(0,0,0,0.45)' -draw "circle 320,300 320,250" \
    -fill white -draw "polygon 302,272 302,328 348,300" "$tmp/video2.png"
shot video2

if [ $have_ffmpeg = 1 ]; then encode kelias-ir-ratai "$frames" 480; fi

# How to use the collection: the browser window drawn from the program's own
# artwork, a pointer that visits a category button, an entry and the action
# button, and a caption for each step.
a=$assets
"$im" "$a/fonas.jpg" \
    "$a/skarvel.jpg" -geometry +0+0 -composite \
    -fill '#1E2A3A' -draw "rectangle 240,150 792,182" \
    "$a/buttons/demo_red.jpg" -geometry +240+100 -composite \
    "$a/shareware.jpg" -geometry +322+100 -composite \
    "$a/patch.jpg" -geometry +462+100 -composite \
    "$a/software.jpg" -geometry +558+100 -composite \
    "$a/video.jpg" -geometry +689+100 -composite \
    "$a/aprasas.jpg" -geometry +270+0 -composite \
    "$a/credit.jpg" -geometry +0+408 -composite \
    "$tmp/window-base.png"
strips=""
y=161
for t in 'Žuvėdros skrydis' 'Kelias & Ratai' 'Gintarinė pilis' 'Šešėlių miestas' \
         'Ąžuolo sargai' 'Šachmatų kampelis' 'Ūkio vasara' 'Žvaigždžių kelias'; do
    "$im" "$a/strip.jpg" -font "$DEJAVU_BOLD" -pointsize 11 -fill white -gravity center \
        -annotate +0+0 "$t" "$tmp/strip-$y.png"
    strips="$strips $tmp/strip-$y.png -geometry +18+$y -composite"
    y=$((y + 30))
done
# shellcheck disable=SC2086 # $strips is a list of options
"$im" "$tmp/window-base.png" $strips \
    "$root/screens/zaidimai1.jpg" -geometry +240+190 -composite \
    -font "$SANS_BOLD" -pointsize 27 -fill white -gravity north -annotate +116+152 'Žuvėdros skrydis' -gravity northwest \
    -font "$SANS" -pointsize 13 -fill black \
    -annotate +472+200 'Žanras:' -annotate +544+200 'Arkadinis skraidymo žaidimas' \
    -annotate +472+220 'Kūrėjas:' -annotate +472+240 'Leidėjas:' \
    -annotate +472+260 'Dydis:' -annotate +544+260 '48,2 MB' \
    -annotate +544+280 'Demonstracinė versija' -annotate +472+300 'Reikalavimai:' \
    -annotate +472+324 'Linux arba Windows, 256 MB RAM, 120 MB' -annotate +472+340 'vietos diske' \
    -annotate +240+360 'Skrisk virš Kuršių marių, gaudyk vėją ir rink gintaro kruopeles, kol neužklupo audra.' \
    -annotate +240+376 'Demonstracinėje versijoje – trys pajūrio lygiai.' \
    -fill red -annotate +544+220 'Baltijos vėjas' -annotate +544+240 'Skarvel leidyba' \
    -fill '#E1E1E1' -stroke '#6E6E6E' -draw "rectangle 664,400 768,428" -stroke none \
    -font "$SANS_BOLD" -fill black -annotate +688+406 'ĮDIEGTI' \
    "$tmp/window.png"
frames="$tmp/frames-guide"; mkdir -p "$frames"
# Pointer path: (x y caption) key points, 16 frames between each.
awk 'BEGIN {
    split("700 60 280 116 118 171 716 414", p, " ")
    split("1. Pasirink kategoriją|2. Spustelk įrašą sąraše|3. Spausk ĮDIEGTI", c, "|")
    f = 0
    for (s = 0; s < 3; s++) for (i = 0; i < 16; i++) {
        t = i < 12 ? i / 11 : 1; t = t * t * (3 - 2 * t)
        x = p[2 * s + 1] + (p[2 * s + 3] - p[2 * s + 1]) * t
        y = p[2 * s + 2] + (p[2 * s + 4] - p[2 * s + 2]) * t
        printf "%03d %d %d %s\n", f++, x, y, c[s + 1]
    } }' >"$tmp/guide-path"
while read -r f x y caption; do
    "$im" "$tmp/window.png" \
        -fill 'rgba(18,26,38,0.85)' -draw "roundrectangle 250,384 650,426 10,10" \
        -font "$SANS_BOLD" -pointsize 22 -fill '#7FD3E0' -gravity south -annotate +0+12 "$caption" -gravity northwest \
        -fill white -stroke black -strokewidth 1.5 \
        -draw "polygon $x,$y $x,$((y + 22)) $((x + 6)),$((y + 17)) $((x + 10)),$((y + 26)) $((x + 14)),$((y + 24)) $((x + 10)),$((y + 15)) $((x + 17)),$((y + 15))" \
        "$frames/$f.png"
done <"$tmp/guide-path"
"$im" "$frames/040.png" -resize 640x480 -background '#1E2A3A' -gravity center -extent 640x480 "$tmp/video3.png"
"$im" "$tmp/video3.png" -fill 'rgba(0,0,0,0.45)' -draw "circle 320,240 320,190" \
    -fill white -draw "polygon 302,212 302,268 348,240" "$tmp/video3.png"
shot video3
if [ $have_ffmpeg = 1 ]; then encode kaip-naudotis "$frames" 640; fi

if [ $have_ffmpeg = 0 ]; then
    for v in zuvedros-skrydis kaip-naudotis kelias-ir-ratai; do
        if [ ! -f "$tmp/old-videos/$v.webm" ]; then
            echo "make-sample: ffmpeg is needed to make videos/$v.webm" >&2
            exit 1
        fi
        cp "$tmp/old-videos/$v.webm" "$root/videos/"
    done
fi

kb() { # a file's size as the catalogue shows it
    awk -v b="$(wc -c <"$1")" 'BEGIN { printf "%d KB", (b + 1023) / 1024 }'
}

# shellcheck disable=SC1111 # the Lithuanian quotes are text
write_ini video.ini WINDOWS-1257 <<EOF
; Vaizdo įrašai (mygtukas VIDEO): veiksmo mygtukas rodo „RODYTI“
[file1]
pavadinimas=Žuvėdros skrydis: anonsas
kurejas=Baltijos vėjas
leidejas=Skarvel leidyba
dydis=$(kb "$root/videos/zuvedros-skrydis.webm")
rusis=Žaidimo anonsas
reikalavimai=Vaizdo grotuvas, kuris rodo WebM (VP9)
aprasymas=Keturios sekundės virš marių: žuvėdra sklendžia pro saulėlydį, o bangos ritasi į krantą.
tipas=Vaizdo įrašas, 4 s
pic_small=screens\\video1.jpg
install=videos\\zuvedros-skrydis.webm
pic_big=big\\video1.jpg
kurejo_linkas=apie\\baltijos-vejas.html
leidejo_linkas=apie\\skarvel-leidyba.html

[file2]
pavadinimas=Kelias && Ratai: akimirkos
kurejas=Nemuno bitai
leidejas=Skarvel leidyba
dydis=$(kb "$root/videos/kelias-ir-ratai.webm")
rusis=Žaidimo anonsas
reikalavimai=Vaizdo grotuvas, kuris rodo WebM (VP9)
aprasymas=Lenktynių akimirka iš vairuotojo vietos: kelias bėga po ratais, o priekyje važiuojantis mėlynas automobilis tolsta.
tipas=Vaizdo įrašas, 4 s
pic_small=screens\\video2.jpg
install=videos\\kelias-ir-ratai.webm
pic_big=big\\video2.jpg
kurejo_linkas=apie\\nemuno-bitai.html
leidejo_linkas=apie\\skarvel-leidyba.html

[file3]
pavadinimas=Kaip naudotis rinkiniu
kurejas=Skarvel leidyba
leidejas=Skarvel leidyba
dydis=$(kb "$root/videos/kaip-naudotis.webm")
rusis=Pamoka
reikalavimai=Vaizdo grotuvas, kuris rodo WebM (VP9)
aprasymas=Trys žingsniai: pasirink kategoriją, spustelk įrašą sąraše ir spausk ĮDIEGTI. Ekrano nuotrauką spustelėjus, ji parodoma didelė.
tipas=Vaizdo įrašas, 4 s
pic_small=screens\\video3.jpg
install=videos\\kaip-naudotis.webm
pic_big=big\\video3.jpg
kurejo_linkas=apie\\skarvel-leidyba.html
leidejo_linkas=apie\\skarvel-leidyba.html

[file4]
pavadinimas=none

[file5]
pavadinimas=none

[file6]
pavadinimas=none

[file7]
pavadinimas=none

[file8]
pavadinimas=none
EOF

# ============================================================================
# Install targets: a script per entry that opens a text about it and changes
# nothing, and the pages about the studios.
# ============================================================================
# Each entry of the UTF-8 texts with an install script: "id|title|type|size|requirements|description".
for cat in zaidimai shareware patch software; do
    awk -F= -v cat="$cat" '
        function flush() { if (inst != "") print inst "|" t "|" ty "|" sz "|" rq "|" ds; inst = t = ty = sz = rq = ds = "" }
        /^\[/ { flush(); next }
        { sub(/\r$/, "") }
        $1 == "pavadinimas" { t = substr($0, 13) }
        $1 == "tipas" { ty = substr($0, 7) }
        $1 == "dydis" { sz = substr($0, 7) }
        $1 == "reikalavimai" { rq = substr($0, 14) }
        $1 == "aprasymas" { ds = substr($0, 11) }
        $1 == "install" && $2 ~ /^setup\\/ { inst = substr($2, 7); sub(/\.sh$/, "", inst) }
        END { flush() }' "$tmp/$cat.ini.utf8"
done | sed 's/&&/\&/g' >"$tmp/installers"

while IFS='|' read -r id title type size req desc; do
    # shellcheck disable=SC1111 # the Lithuanian quotes are text
    cat >"$root/setup/readme-$id.txt" <<EOF
$title
$type, $size
Reikalavimai: $req

$desc

Tai pavyzdinis Skarvel rinkinio įrašas. Tikra diegimo programa čia
įdiegtų „$title“; ši tik parodo šį tekstą: ji nieko neįdiegia ir
nieko neįrašo.
EOF
    cat >"$root/setup/$id.sh" <<EOF
#!/bin/sh
# The sample collection's installer for "$title": it only shows
# readme-$id.txt beside it and changes nothing.
readme="\$(dirname "\$0")/readme-$id.txt"
if command -v xdg-open >/dev/null 2>&1; then
    exec xdg-open "\$readme"
fi
if command -v notify-send >/dev/null 2>&1; then
    exec notify-send "Skarvel" "$title: tai tik pavyzdys, niekas neįdiegta."
fi
cat "\$readme"
EOF
    chmod 755 "$root/setup/$id.sh"
done <"$tmp/installers"

page() { # FILE NAME TEXT
    cat >"$root/apie/$1" <<EOF
<!DOCTYPE html>
<html lang="lt">
<head>
<meta charset="utf-8">
<title>$2</title>
<style>
body { font-family: "Liberation Sans", Arial, sans-serif; margin: 0; background: #EEF1F5; color: #1E2A3A; }
header { background: #1E2A3A; color: #E9EFF6; padding: 24px 40px; border-bottom: 3px solid #3CB4C8; }
main { padding: 24px 40px; max-width: 720px; line-height: 1.5; }
</style>
</head>
<body>
<header><h1>$2</h1></header>
<main>
<p>$3</p>
<p>Ši studija išgalvota: ji sukurta Skarvel pavyzdiniam rinkiniui, kaip ir visi jos žaidimai bei programos.</p>
</main>
</body>
</html>
EOF
}
page baltijos-vejas.html 'Baltijos vėjas' 'Klaipėdos žaidimų studija, kurianti arkadinius žaidimus apie jūrą, vėją ir žvaigždes.'
page nemuno-bitai.html 'Nemuno bitai' 'Kauno programuotojų būrelis: lenktynės, ūkio simuliatoriai ir logikos žaidimai.'
page pilies-zaidimai.html 'Pilies žaidimai' 'Trakų nuotykių žaidimų kūrėjai, mėgstantys senas pilis ir galvosūkius.'
page kopu-studija.html 'Kopų studija' 'Nidos studija: galvosūkiai, stalo žaidimai ir paprastos naudingos programos.'
page skarvel-leidyba.html 'Skarvel leidyba' 'Skarvel rinkinių leidėjas: kiekvienas diskas – žaidimai, programos ir vaizdo įrašai vienoje vietoje.'

# ============================================================================
# Checks: what the program keeps of a value, and that every named file exists.
# ============================================================================
status=0
for f in "$root"/data/*.ini; do
    # Bytes as stored: the title and the fields keep 79, the description 249;
    # a value of one or two bytes would not count at all.
    LC_ALL=C awk -v file="${f##*/}" '
        { sub(/\r$/, "") }
        /^[;[]/ || $0 == "" { next }
        {
            eq = index($0, "="); key = substr($0, 1, eq - 1); value = substr($0, eq + 1)
            limit = key == "aprasymas" ? 249 : 79
            if (length(value) > limit) { printf "%s:%d: %s is %d bytes, over %d\n", file, NR, key, length(value), limit; bad = 1 }
            if (length(value) < 3) { printf "%s:%d: %s is too short to count\n", file, NR, key; bad = 1 }
        }
        END { exit bad }' "$f" >&2 || status=1
    # Every picture and target that names a file of the collection.
    # shellcheck disable=SC1003 # tr gets an escaped backslash
    for name in $(LC_ALL=C sed -n 's/\r$//; s/^\(pic_small\|pic_big\|install\|kurejo_linkas\|leidejo_linkas\)=//p' "$f" |
                  grep -v -e '^none$' -e '^https://' | tr '\\' '/'); do
        [ -e "$root/$name" ] || { echo "make-sample: ${f##*/} names $name, which is missing" >&2; status=1; }
    done
done
for s in "$root"/screens/*.jpg; do
    [ "$($identify -format '%wx%h' "$s")" = 220x165 ] || { echo "make-sample: $s is not 220x165" >&2; status=1; }
done
for b in "$root"/big/*.jpg; do
    [ "$($identify -format '%wx%h' "$b")" = 640x480 ] || { echo "make-sample: $b is not 640x480" >&2; status=1; }
done
exit $status
