#!/bin/sh
# Builds the portable program, build-portable/skarvel (stripped): it needs
# only glibc 2.17 or later and Xlib on the machine it runs on (the maths
# functions whose symbols newer glibcs versioned anew are bound to their
# first versions: app/linux/old_glibc.c). SDL loads the
# other X11 libraries itself when it finds them; on Wayland the program's
# own backend opens Wayland's client library and xkbcommon.
#
# It is built inside a Debian 11 root (glibc 2.31, g++ 10) made with
# debootstrap from the archive the machine's apt uses, and kept in
# build/roots (scripts/make-root.sh) until this script or the package list
# changes. SDL is the version this machine has (2.26, Debian 12's source
# package: the archive no longer has all of Debian 11's), built static in the
# Debian 11 root without the parts a browser window does not use, and kept
# there until the way it is built changes; the other libraries are Debian
# 11's static ones. Needs root (debootstrap, chroot, mount).
#
#   sh scripts/build-portable.sh [--prepare]
#
# --prepare makes the root and SDL only (the test command does it while the
# normal build runs: the first time it is mostly downloading).
set -e
cd "$(dirname "$0")/.."
roots="${SKARVEL_ROOTS:-build/roots}"
out="${SKARVEL_BUILD_PORTABLE:-build-portable}"
if [ "$(id -u)" -ne 0 ]; then
  exec sudo SKARVEL_ROOTS="$roots" SKARVEL_BUILD_PORTABLE="$out" sh scripts/build-portable.sh "$@"
fi

packages="g++ make cmake pkg-config dpkg-dev
libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev libfreetype-dev libgif-dev libfontconfig-dev libexpat1-dev
libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev libxss-dev libxxf86vm-dev
libxkbcommon-dev libwayland-dev wayland-protocols libegl-dev
fonttools fonts-liberation2"
root="$(sh scripts/make-root.sh build-bullseye bullseye "$roots" $packages)"
root="$(cd "$root" && pwd)"

mkdir -p "$out"
out="$(cd "$out" && pwd)"

mounted=""
cleanup() {
  for m in $mounted; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
mkdir -p "$root/src/skarvel" "$root/out"
mount --bind -o ro "$(pwd)" "$root/src/skarvel" && mounted="$root/src/skarvel $mounted"
mount --bind "$out" "$root/out" && mounted="$root/out $mounted"
mount -t proc proc "$root/proc" && mounted="$root/proc $mounted"

# SDL once per root, again when its configuration changes. Audio, input
# devices, the fallback video drivers and Wayland (drawn on by the program's
# own backend) are left out; X11 is opened at run time, so none of its
# libraries but Xlib is linked.
sdl_flags="--disable-shared --enable-static --enable-x11-shared --disable-video-wayland
--disable-audio --disable-joystick --disable-haptic --disable-hidapi --disable-sensor --disable-power
--disable-video-kmsdrm --disable-video-vulkan --disable-video-offscreen --disable-video-dummy"
sdl_flags="$(echo $sdl_flags)"
sdl_build='
  if [ "$(cat /opt/sdl/.key 2>/dev/null)" = "$sdl_key" ]; then exit 0; fi
  echo "Building SDL from source in the Debian 11 root" >&2
  rm -rf /opt/sdl /opt/sdl-src
  mkdir -p /opt/sdl-src && cd /opt/sdl-src
  mirror="$(sed -n "s/^deb-src \([^ ]*\) .*/\1/p" /etc/apt/sources.list | head -n 1)"
  echo "deb-src $mirror bookworm main" >/etc/apt/sources.list.d/sdl-source.list
  apt-get update -qq
  apt-get source -qq libsdl2/bookworm >/dev/null 2>&1 || apt-get source libsdl2/bookworm
  cd libsdl2-*/
  for p in $sdl_patches; do patch -p1 -s <"/src/skarvel/scripts/$p"; done
  ./configure --prefix=/opt/sdl $sdl_flags >/opt/sdl-src/configure.log
  make -j"$jobs" >/opt/sdl-src/make.log 2>&1 || { tail -n 30 /opt/sdl-src/make.log >&2; exit 1; }
  make install >/dev/null
  echo "$sdl_key" >/opt/sdl/.key'
# Our fixes to SDL (files in scripts/), applied to its source before it is
# built: none at present.
sdl_patches=""
# Built again when its flags, its patches or the commands above change.
sdl_key="$(printf '%s\n' "$sdl_flags" "$sdl_build" | cat - $(for p in $sdl_patches; do echo "scripts/$p"; done) |
  sha256sum | cut -c1-12)"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root sdl_flags="$sdl_flags" \
  sdl_patches="$sdl_patches" sdl_key="$sdl_key" jobs="$(nproc)" /bin/sh -e -c "$sdl_build"
[ "${1:-}" = --prepare ] && exit 0

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  PKG_CONFIG_PATH=/opt/sdl/lib/pkgconfig jobs="$(nproc)" /bin/sh -e -c '
  cmake -S /src/skarvel -B /out/build -DCMAKE_BUILD_TYPE=Release -DSKARVEL_PORTABLE=ON \
    -DSKARVEL_TESTS=OFF -DSKARVEL_TOOLS=OFF -DSKARVEL_BENCH=OFF -DSKARVEL_BENCH_FIRST_FRAME=ON >/dev/null
  cmake --build /out/build -j"$jobs" --target skarvel skarvel_first_frame
  strip -o /out/skarvel /out/build/app/skarvel
  strip -o /out/skarvel_first_frame /out/build/app/skarvel_first_frame'

# LIBRARIES.txt beside the program: the libraries linked into it and each
# one's Debian copyright file, taken from the packages that gave the
# archives (SDL's from its source package). Found from the link command
# itself, so a library added to the link is listed without more ado.
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root /bin/sh -e -c '
  link=/out/build/app/CMakeFiles/skarvel.dir/link.txt
  archives="$(tr " " "\n" <"$link" | grep "^/.*\.a\$" | sort -u)"
  # -static-libstdc++ and -static-libgcc bring in the compiler runtime archives.
  if grep -q -- -static-libstdc++ "$link"; then archives="$archives $(g++ -print-file-name=libstdc++.a)"; fi
  if grep -q -- -static-libgcc "$link"; then archives="$archives $(gcc -print-libgcc-file-name)"; fi
  list=/out/LIBRARIES.list; : >"$list"
  for a in $archives; do
    a="$(readlink -f "$a")"
    case "$a" in
      /opt/sdl/*)
        dsc="$(ls /opt/sdl-src/libsdl2_*.dsc)"
        version="$(sed -n "s/^Version: //p" "$dsc")"
        copyright="$(ls -d /opt/sdl-src/libsdl2-*/)debian/copyright"
        from="Debian 12 source package libsdl2 $version, built in the Debian 11 root"
        ;;
      *)
        pkg="$(dpkg -S "$a" | sed "s/: .*//; s/:.*//")"
        version="$(dpkg-query -W -f="\${Version}" "$pkg")"
        copyright="$(readlink -f "/usr/share/doc/$pkg/copyright")"
        from="Debian 11 package $pkg $version"
        ;;
    esac
    [ -f "$copyright" ] || { echo "no copyright file for $a ($from)" >&2; exit 1; }
    sum="$(sha256sum <"$copyright" | cut -c1-64)"
    printf "%s\t%s\t%s\t%s\n" "$(basename "$a")" "$from" "$copyright" "$sum" >>"$list"
  done
  {
    echo "The libraries linked into this program (skarvel), and where they come from."
    echo "Each one is under its own licence; their copyright files follow, as Debian"
    echo "ships them."
    echo
    awk -F "\t" "{ printf \"  %-20s %s\n\", \$1, \$2 }" "$list"
    # One copy of each text: the two libjpeg-turbo packages have the same,
    # and so have the two GCC libraries.
    for sum in $(cut -f4 "$list" | awk "!seen[\$0]++"); do
      copyright="$(awk -F "\t" -v s="$sum" "\$4 == s { print \$3; exit }" "$list")"
      echo
      echo "================================================================================"
      awk -F "\t" -v s="$sum" "\$4 == s { printf \"%s%s\", n++ ? \", \" : \"\", \$1 } END { print \"\" }" "$list"
      echo "$copyright"
      echo "================================================================================"
      echo
      cat "$copyright"
    done
  } >/out/LIBRARIES.txt.new
  rm -f "$list"
  mv /out/LIBRARIES.txt.new /out/LIBRARIES.txt'
ls -l "$out/skarvel" | awk '{ print "Portable program: '"$out"'/skarvel, " $5 " bytes" }'
echo "The notices of the libraries it carries: $out/LIBRARIES.txt"
