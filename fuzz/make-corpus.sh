#!/bin/sh
# Makes the seed corpora in fuzz/corpus/ from the test fixtures, in the
# input layout of each fuzz target. Run again when the fixtures change.
set -eu
cd "$(dirname "$0")/.."
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out/fuzz_profile" "$out/fuzz_picture" "$out/fuzz_replay_script"

# fuzz_profile: capacity (two bytes, little endian), section, NUL, key, NUL, file.
profile_seed() {  # name capacity section key file
  lo=$(($2 % 256)); hi=$(($2 / 256))
  { printf "\\$(printf %03o $lo)\\$(printf %03o $hi)%s\\000%s\\000" "$3" "$4"; cat "$5"; } > "$out/fuzz_profile/$1"
}
scenario=tests/data/scenarios/collection/data
profile_seed patch-title 80 file2 pavadinimas tests/data/catalogue/patch.ini
profile_seed patch-description 250 FILE3 Aprasymas tests/data/catalogue/patch.ini
profile_seed games-small 4 file1 pic_small "$scenario/zaidimai.ini"
profile_seed shareware-install 80 file2 install "$scenario/shareware.ini"
profile_seed title 80 Skarvel pavadinimas "$scenario/data.ini"
profile_seed no-room 0 file1 pavadinimas "$scenario/video.ini"
# The same catalogue as UTF-16 with its byte-order mark.
{ printf '\377\376'; iconv -f WINDOWS-1257 -t UTF-16LE "$scenario/zaidimai.ini"; } > /tmp/skarvel-utf16.ini
profile_seed games-utf16 80 file1 kurejas /tmp/skarvel-utf16.ini
rm -f /tmp/skarvel-utf16.ini

# fuzz_picture: one byte for the format (0 jpg, 1 bmp, 2 ico, 3 png, 4 gif,
# 5 wmf, 6 emf), then the file.
picture_seed() {  # format-number file
  name=$(basename "$2")
  { printf "\\$(printf %03o "$1")"; cat "$2"; } > "$out/fuzz_picture/$name"
}
for f in tests/data/media/*.jpg; do picture_seed 0 "$f"; done
picture_seed 1 tests/data/media/colors.bmp
picture_seed 2 tests/data/media/two_sizes.ico
picture_seed 3 tests/data/media/alpha.png
picture_seed 4 tests/data/media/transparent.gif
for f in tests/data/media/metafile/*.wmf; do [ -f "$f" ] && picture_seed 5 "$f"; done
for f in tests/data/media/metafile/*.emf; do [ -f "$f" ] && picture_seed 6 "$f"; done

# fuzz_replay_script: the scenario scripts as they are.
cp tests/scenarios/*.script "$out/fuzz_replay_script/"

du -sh "$out"/*
