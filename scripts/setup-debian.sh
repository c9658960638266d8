#!/bin/sh
# Installs what Skarvel needs to build, run and test on Debian 12.
# Runs apt-get only when a package is missing, so it is quick the second time.
set -e
packages="
build-essential cmake pkg-config
libsdl2-dev libgif-dev libturbojpeg0-dev libjpeg-dev libfontconfig-dev libx11-dev libxtst-dev libpng-dev libfreetype-dev libxfixes-dev
fonts-liberation2 fonttools fonts-dejavu-core xdg-utils
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xdotool x11-apps x11-utils x11-xserver-utils openbox imagemagick time
clang libclang-rt-14-dev strace
xorriso lintian desktop-file-utils
debootstrap
g++-mingw-w64-x86-64-posix wine wine64 fonts-wine
sway grim wtype adwaita-icon-theme libwayland-dev wayland-protocols libegl-mesa0 python3
weston libdecor-0-plugin-1-cairo
at-spi2-core dbus-daemon dbus-bin python3-gi gir1.2-atspi-2.0 procps
"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
