#!/bin/sh
# Builds the portable program, build-portable/skarvel (stripped): it needs
# only glibc 2.31 or later and Xlib on the machine it runs on. SDL loads the
# other X11 libraries, Wayland and xkbcommon itself when it finds them.
#
# It is built inside a Debian 11 root (glibc 2.31, g++ 10) made with
# debootstrap from the archive the machine's apt uses, and kept in
# build/roots (tools/make-root.sh) until this script or the package list
# changes. SDL comes from Debian 11's own source package, built static
# without the parts a browser window does not use; the other libraries are
# Debian's static ones. Needs root (debootstrap, chroot, mount).
#
#   sh tools/build-portable.sh
set -e
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then exec sudo sh tools/build-portable.sh "$@"; fi
roots="${SKARVEL_ROOTS:-build/roots}"
out="${SKARVEL_BUILD_PORTABLE:-build-portable}"

packages="g++ make cmake pkg-config dpkg-dev ca-certificates
libturbojpeg0-dev libpng-dev zlib1g-dev libfreetype-dev libgif-dev libfontconfig-dev libexpat1-dev uuid-dev
libsdl2-image-dev librsvg2-dev libemf2svg-dev libuemf-dev
libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev libxss-dev libxxf86vm-dev
libxkbcommon-dev libwayland-dev wayland-protocols libegl-dev"
root="$(sh tools/make-root.sh bullseye "$roots" $packages)"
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
# devices and the fallback video drivers are left out; X11 and Wayland are
# opened at run time, so none of their libraries is linked.
sdl_flags="--disable-shared --enable-static --enable-x11-shared --enable-wayland-shared
--disable-audio --disable-joystick --disable-haptic --disable-hidapi --disable-sensor --disable-power
--disable-video-kmsdrm --disable-video-vulkan --disable-video-offscreen --disable-video-dummy"
sdl_flags="$(echo $sdl_flags)"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root sdl_flags="$sdl_flags" jobs="$(nproc)" /bin/sh -e -c '
  if [ "$(cat /opt/sdl/.flags 2>/dev/null)" = "$sdl_flags" ]; then exit 0; fi
  echo "Building SDL from source in the Debian 11 root" >&2
  rm -rf /opt/sdl /opt/sdl-src
  mkdir -p /opt/sdl-src && cd /opt/sdl-src
  apt-get update -qq
  apt-get source -qq libsdl2 >/dev/null 2>&1 || apt-get source libsdl2
  cd libsdl2-*/
  ./configure --prefix=/opt/sdl $sdl_flags >/opt/sdl-src/configure.log
  make -j"$jobs" >/opt/sdl-src/make.log 2>&1 || { tail -n 30 /opt/sdl-src/make.log >&2; exit 1; }
  make install >/dev/null
  echo "$sdl_flags" >/opt/sdl/.flags'

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  PKG_CONFIG_PATH=/opt/sdl/lib/pkgconfig jobs="$(nproc)" /bin/sh -e -c '
  cmake -S /src/skarvel -B /out/build -DCMAKE_BUILD_TYPE=Release -DSKARVEL_PORTABLE=ON \
    -DSKARVEL_TESTS=OFF -DSKARVEL_TOOLS=OFF -DSKARVEL_BENCH=OFF -DSKARVEL_BENCH_FIRST_FRAME=ON >/dev/null
  cmake --build /out/build -j"$jobs" --target skarvel skarvel_first_frame
  strip -o /out/skarvel /out/build/app/skarvel
  strip -o /out/skarvel_first_frame /out/build/app/skarvel_first_frame'
ls -l "$out/skarvel" | awk '{ print "Portable program: '"$out"'/skarvel, " $5 " bytes" }'
