#!/bin/sh
# Lays out a collection with everything wrong at once, for the monkey run:
# catalogue files of binary garbage, of 100 MB, a folder where a catalogue
# file belongs, every value at and over its capacity, names with spaces,
# quotes, newlines and bytes that are not UTF-8, shell characters and options
# as targets, files nobody may read, symbolic link loops, a pipe and a device
# where pictures belong, and pictures that are empty, cut short, of another
# format than their names say, claiming 65535 x 65535 pixels or really
# 8000 x 6000. Everything is made here, so nothing big lives in the
# repository; the small pictures come from the test fixtures.
# usage: make-hostile.sh DIR SOURCE_ROOT      (DIR must not exist yet)
set -eu
out="$1"
src="$2"
media="$src/tests/data/media"
good="$src/tests/data/scenarios/collection"
[ ! -e "$out" ] || { echo "make-hostile: $out exists" >&2; exit 1; }
mkdir -p "$out/data" "$out/buttons" "$out/screens" "$out/big" "$out/setup"
cd "$out"

# n copies of a byte (given as three octal digits), fast at any size.
bytes() { head -c "$1" /dev/zero | tr '\0' "\\$2"; }
# Binary garbage that is the same on every run: compressed numbers.
garbage() { seq 1 "$1" | gzip -n -9 -c; }
# Offset of the first occurrence of a two-byte marker (hex) in a file.
offset_of() { od -An -v -tx1 "$1" | tr -s ' \n' '\n\n' | grep -v '^$' |
  awk -v a="$2" -v b="$3" 'prev == a && $0 == b { print NR - 2; exit } { prev = $0 }'; }
# Writes bytes (printf escapes) into a file at an offset, in place.
poke() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# ---- pictures -----------------------------------------------------------
jpg="$media/two_halves.jpg"
cp "$jpg" screens/good.jpg
: > screens/zero.jpg
head -c 300 "$good/big/one.jpg" > screens/cut.jpg
cp "$media/alpha.png" screens/png-inside.jpg
cp "$jpg" big/jpeg-inside.bmp
cp "$jpg" big/huge-header.jpg
sof=$(offset_of big/huge-header.jpg ff c0)
poke big/huge-header.jpg $((sof + 5)) '\377\377\377\377'
cp "$media/colors.bmp" screens/huge.bmp
poke screens/huge.bmp 18 '\377\377\000\000\377\377\000\000'
cp "$media/transparent.gif" screens/huge.gif
poke screens/huge.gif 6 '\377\377\377\377'
cp "$media/two_sizes.ico" big/huge.ico
poke big/huge.ico $((0xd6 + 4)) '\377\377\000\000\376\377\001\000'   # its 32 x 32 picture
cp "$media/alpha.png" big/huge.png
poke big/huge.png 16 '\000\000\377\377\000\000\377\377'
# LZW codes that loop the decoder's table (found by fuzzing).
printf 'GIF89a\006\000\000\000\000\000\377,\000\000\000\000\140\000\003\000\000\002\007\204\255\255\255\255\215\266' \
  > big/loop-codes.gif
printf 'GIF89a' > screens/header-only.gif
# The real 8000 x 6000 picture (about 300 KB of JPEG, 192 MB of pixels).
convert -size 8000x6000 gradient:navy-orange -quality 60 big/big.jpg
cp "$jpg" screens/locked.jpg
chmod 000 screens/locked.jpg
ln -s loop.jpg big/loop.jpg
ln -s ping.jpg big/pong.jpg
ln -s pong.jpg big/ping.jpg
ln -s . big/again
ln -s /dev/zero big/device.jpg
mkfifo big/pipe.jpg
mkdir screens/folder.jpg
# Names that need care: spaces, quotes, a newline, bytes that are no UTF-8.
cp "$jpg" "screens/a b 'c' \"d\".jpg"
cp "$jpg" "screens/new
line.jpg"
cp "$jpg" "screens/$(printf '\305\241altinis')".jpg        # "šaltinis" in UTF-8
cp "$jpg" "screens/$(printf '\377\376')".jpg                # no text at all
cp "$jpg" "screens/$(printf 'p%.0s' $(seq 1 67)).jpg"       # exactly 79 bytes with "screens\"

# ---- buttons and headers -----------------------------------------------
cp "$good/buttons/programos.jpg" buttons/programos.jpg
head -c 200 "$good/buttons/papildymai.jpg" > buttons/papildymai.jpg
cp "$media/transparent.gif" buttons/vaizdas.jpg               # a GIF named .jpg
# buttons/zaidimai.jpg is missing
: > buttons/demo_red.jpg
head -c 100 "$good/buttons/shareware_red.jpg" > buttons/shareware_red.jpg
cp big/huge-header.jpg buttons/patch_red.jpg
ln -s software_red.jpg buttons/software_red.jpg
mkdir buttons/video_red.jpg
# buttons/demo.jpg is missing
cp "$good/buttons/shareware.jpg" buttons/shareware.jpg
chmod 000 buttons/shareware.jpg
cp "$media/alpha.png" buttons/patch.jpg
mkfifo buttons/software.jpg
cp "$good/buttons/video.jpg" buttons/video.jpg

# ---- targets ---------------------------------------------------------
printf '#!/bin/sh\nexit 0\n' > "setup/a b.sh"
chmod 755 "setup/a b.sh"
printf 'MZ' > setup/setup.exe

# ---- catalogue ------------------------------------------------------
# The title over its capacity, in a file of 100 MB (read once, at start-up).
{ printf '[Skarvel]\r\npavadinimas='; bytes 100000000 340; printf '\r\n'; } > data/data.ini
# A folder where the games file belongs (the category shown at start-up).
mkdir data/zaidimai.ini
mkdir data/zaidimai.ini/file1

# Garbage around a few lines a reader can find: CR-only line ends, a NUL
# inside a value, a section name repeated.
{
  garbage 30000
  printf '\r[file2]\rpavadinimas=Tarp %s\000po nulio\rpic_small=screens\\GOOD.JPG\rinstall=setup\\a b.sh\r' \
    "$(printf '\305\241iuk\305\241li\305\263')"
  garbage 20000
  printf '\n[FILE2]\npavadinimas=Antrasis tas pats\n[file5]\naprasymas=%s\n' "$(bytes 5000 377)"
  garbage 10000
} > data/shareware.ini

# Every value at, one over and far over its capacity, and targets that a
# shell or an option parser would take for something else.
a() { bytes "$1" 101; }  # "AAA..."
{
  printf '; values exactly as long as the program keeps\r\n'
  printf '[file1]\r\n'
  for k in pavadinimas kurejas leidejas dydis rusis reikalavimai tipas kurejo_linkas leidejo_linkas; do
    printf '%s=%s\r\n' "$k" "$(a 79)"
  done
  printf 'aprasymas=%s\r\n' "$(a 249)"
  printf 'pic_small=screens\\%s.jpg\r\n' "$(printf 'p%.0s' $(seq 1 67))"
  printf 'pic_big=big\\again\\again\\again\\huge.png\r\n'
  printf 'install=setup\\A B.SH\r\n'

  printf '; one byte over: cut, a picture name losing its extension\r\n[file2]\r\n'
  for k in pavadinimas kurejas leidejas dydis rusis reikalavimai tipas install kurejo_linkas leidejo_linkas; do
    printf '%s=%s\r\n' "$k" "$(a 80)"
  done
  printf 'aprasymas=%s\r\n' "$(a 250)"
  printf 'pic_small=screens\\%s.jpg\r\n' "$(printf 'p%.0s' $(seq 1 68))"
  printf 'pic_big=big\\%s.jpg\r\n' "$(printf 'q%.0s' $(seq 1 72))"

  printf '; far over, and a UTF-8 letter cut in half at the capacity\r\n[file3]\r\n'
  printf 'pavadinimas=%s\r\n' "$(for i in $(seq 1 60); do printf '\304\205'; done)"
  for k in kurejas leidejas dydis rusis reikalavimai tipas aprasymas install pic_small pic_big kurejo_linkas leidejo_linkas; do
    printf '%s=%s\r\n' "$k" "$(a 100000)"
  done

  printf '[file4]\r\npavadinimas=Kabutes ir tarpai\r\n'
  printf "pic_small=\"screens\\\\a b 'c' \"d\".jpg\"\r\n"   # quoted: the outer pair goes
  printf "pic_big='big\\\\pipe.jpg'\r\n"
  printf 'install=; touch X\r\nkurejo_linkas=$(touch X)\r\nleidejo_linkas=`touch X`\r\n'

  printf '[file5]\r\npavadinimas=-h\r\nkurejas=--help\r\nleidejas=..\\..\\etc\\passwd\r\n'
  printf 'install=..\\..\\..\\..\\..\\etc\\passwd\r\n'
  printf 'kurejo_linkas=http://example.org/?a=$(touch X)&b=`id`;rm -rf ~\r\n'
  printf 'leidejo_linkas=-h\r\npic_small=--help.jpg\r\npic_big=/etc/passwd.jpg\r\n'

  printf '[file6]\r\npavadinimas=%s\r\n' "$(printf '\305\240altinis \340\350\353')"   # UTF-8, then Windows-1257
  printf 'pic_small=SCREENS\\%s.JPG\r\n' "$(printf '\320ALTINIS')"                    # "ŠALTINIS" in Windows-1257
  printf 'pic_big=screens\\%s.jpg\r\n' "$(printf '\377\376')"
  printf 'install=setup\\setup.exe\r\nkurejo_linkas=www.example.org/%s\r\n' "$(printf '\377 \"')"

  printf '[file7]\r\npavadinimas="none"\r\nkurejas=none\r\nleidejas=NONE\r\npic_small=none\r\npic_big=\r\n'
  printf '[file8]\r\npavadinimas=  Tu\r\n=be vardo\r\npic_small=screens\\folder.jpg\r\npic_big=big\\pong.jpg\r\n'
  printf '[file1]\r\npavadinimas=Antrasis file1, niekada nerandamas\r\n'
} > data/patch.ini

# Pictures that cannot be shown, every way there is.
{
  printf '[file1]\npavadinimas=Tuscias ir milzinas\npic_small=screens\\zero.jpg\npic_big=big\\huge-header.jpg\n'
  printf '[file2]\npavadinimas=Didelis ir nukirptas\npic_small=big\\big.jpg\npic_big=screens\\cut.jpg\n'
  printf '[file3]\npavadinimas=Kitas formatas\npic_small=screens\\png-inside.jpg\npic_big=big\\jpeg-inside.bmp\n'
  printf '[file4]\npavadinimas=Uzrakintas ir kilpa\npic_small=screens\\locked.jpg\npic_big=big\\loop.jpg\n'
  printf '[file5]\npavadinimas=Aplankas ir vamzdis\npic_small=screens\\folder.jpg\npic_big=big\\pipe.jpg\n'
  printf '[file6]\npavadinimas=GIF\npic_small=screens\\huge.gif\npic_big=big\\loop-codes.gif\n'
  printf '[file7]\npavadinimas=BMP ir ICO\npic_small=screens\\huge.bmp\npic_big=big\\huge.ico\n'
  printf '[file8]\npavadinimas=PNG ir irenginys\npic_small=screens\\header-only.gif\npic_big=big\\device.jpg\n'
  printf '[file9]\npic_big=big\\huge.png\n'
} > data/software.ini

# 100 MB: sound entries first, then a comment line of 100 MB. Every lookup
# reads the whole file again (it is too big to keep). The first entry's big
# picture is the 8000 x 6000 one, for the picture window.
{
  printf '[file1]\r\npavadinimas=Vaizdas 1\r\npic_small=screens\\good.jpg\r\npic_big=big\\big.jpg\r\n'
  for i in 2 3 4 5 6 7 8; do
    printf '[file%s]\r\npavadinimas=Vaizdas %s\r\npic_small=screens\\good.jpg\r\npic_big=big\\ping.jpg\r\n' "$i" "$i"
  done
  printf ';'
  bytes 100000000 170
  printf '\r\n'
} > data/video.ini
