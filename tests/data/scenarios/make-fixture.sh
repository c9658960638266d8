#!/bin/sh
# Draws the scenario collection: a small catalogue with one entry for each
# rule the browser follows, and plain pictures of the right sizes.
# Needs ImageMagick and iconv; the result is committed.
set -e
cd "$(dirname "$0")"
rm -rf collection
mkdir -p collection/data collection/buttons collection/screens collection/big collection/setup
c=collection
pic() { convert -size "$2" "xc:$3" -quality 90 "$c/$1"; }
for n in zaidimai papildymai programos vaizdas; do pic "buttons/$n.jpg" 530x100 '#334455'; done
pic buttons/demo.jpg 81x31 '#2040a0';      pic buttons/demo_red.jpg 90x33 '#c02020'
pic buttons/shareware.jpg 141x31 '#2040a0'; pic buttons/shareware_red.jpg 141x31 '#c02020'
pic buttons/patch.jpg 97x31 '#2040a0';     pic buttons/patch_red.jpg 97x31 '#c02020'
pic buttons/software.jpg 132x31 '#2040a0'; pic buttons/software_red.jpg 132x31 '#c02020'
pic buttons/video.jpg 103x31 '#2040a0'
# video_red.jpg is missing on purpose: lighting VIDEO fails.
pic screens/one.jpg 220x165 '#40a040'
pic screens/Two.jpg 220x165 '#a0a040'
pic big/one.jpg 640x480 '#4040a0'
pic big/small.jpg 300x200 '#a04040'
# A JPEG cut short: its header reads, its data does not.
head -c 300 "$c/big/one.jpg" > "$c/big/broken.jpg"
printf '#!/bin/sh\necho one\n' > "$c/setup/one.sh"; chmod +x "$c/setup/one.sh"
# Metafiles, made by tests/data/media/metafile/make-metafiles.sh.
metafiles=../media/metafile
cp "$metafiles/shapes.emf" "$c/screens/shapes.emf"
cp "$metafiles/scene.wmf" "$c/big/scene.wmf"

ini() {  # file, then the text in UTF-8; written in Windows-1257 with CRLF
  printf '%s' "$2" | sed 's/$/\r/' | iconv -f UTF-8 -t WINDOWS-1257 > "$c/${3:-data}/$1"
}
ini data.ini '[Skarvel]
pavadinimas=Bandomasis rinkinys'
ini zaidimai.ini '[file1]
pavadinimas=Pirmas žaidimas
kurejas=Kūrėjai UAB
leidejas=Leidėjas
dydis=12 MB
rusis=Strategija
reikalavimai=Pentium 200, 32 MB RAM
aprasymas=Ilgas aprašymas apie žaidimą, kuriame daug žodžių ir jie netelpa į vieną eilutę, todėl tekstas laužomas.
tipas=Demo
pic_small=screens\one.jpg
install=setup\one.sh
pic_big=big\one.jpg
kurejo_linkas=http://dev.example.org/
leidejo_linkas=http://pub.example.org/
[file2]
pavadinimas=Antras
kurejas=none
leidejas=Kitas leidėjas
dydis=3 MB
rusis=Arkada
reikalavimai=486
aprasymas=Be kūrėjo ir be diegimo.
tipas=Shareware
pic_small=SCREENS\two.JPG
pic_big=big\small.jpg
kurejo_linkas=http://ignored.example.org/
leidejo_linkas=none
[file3]
pavadinimas=Trečias
pic_small=none
install=setup\three.sh
[file4]
pavadinimas=Ketvirtas
pic_small=screens\missing.jpg
install=setup\four.sh
pic_big=big\broken.jpg
[file5]
pavadinimas=ab
kurejas=xy
[file6]
pavadinimas=A&B
install=none
[file8]
pavadinimas=none'
ini shareware.ini '[file1]
pavadinimas=Bendras 1
[file2]
pavadinimas=Bendras 2
[file3]
pavadinimas=None
pic_small=screens\picture.txt
[file4]
pavadinimas=none
[file5]
pavadinimas=none
[file6]
pavadinimas=none
[file8]
pavadinimas=none'
ini patch.ini '[file1]
pavadinimas=Pataisa
install=setup\patch.exe'
ini software.ini '[file1]
pavadinimas=Programa'
ini video.ini '[file1]
pavadinimas=Filmas
pic_small=screens\one.jpg
pic_big=big\broken.jpg
install=video\film.webm'

# A second home folder (a script's "# home: metafile") whose one entry shows
# an enhanced metafile as its screenshot and a Windows metafile as its big
# picture; the pictures are named from the collection, where the program runs.
mkdir -p "$c/metafile/data"
ini data.ini '[Skarvel]
pavadinimas=Metafailai' metafile/data
ini zaidimai.ini '[file1]
pavadinimas=Brėžiniai
pic_small=screens\shapes.emf
pic_big=big\scene.wmf' metafile/data
