#!/bin/sh
# Builds the Debian package from the build tree into a temporary folder and
# looks inside it: the control fields, the files and where they go, the
# desktop entry, the copyright file, that the packaged skarvel-tool finds the
# packaged program and the packaged sample collection is clean, and what
# lintian says (nothing at its default level, and no hardening missing).
# The program in bin and in the sample is the portable build when there is
# one (scripts/build-portable.sh), byte for byte. Nothing is installed.
# usage: look_into_deb.sh BUILD_DIR CMAKE CPACK PORTABLE_PROGRAM WINDOWS_BUILD
set -u
build="$1"; cmake="$2"; cpack="$3"; portable="$4"; windows="$5"
here=$(cd "$(dirname "$0")" && pwd)
command -v dpkg-deb > /dev/null || { echo "dpkg-deb is missing: not a Debian system"; exit 77; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { printf 'FAIL: %s\n' "$*"; exit 1; }

# What the build tree installs, staged as the package installs it (under
# /usr). cpack itself would first rebuild the whole tree (its preinstall
# step); the test packs what was built.
DESTDIR="$tmp/stage" "$cmake" --install "$build" --prefix /usr --strip > "$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; fail "cmake --install"; }
cat > "$tmp/config.cmake" <<CONFIG
include("$build/CPackConfig.cmake")
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES "$tmp/stage;.")
set(CPACK_PACKAGE_DIRECTORY "$tmp/out")
CONFIG
"$cpack" -G DEB --config "$tmp/config.cmake" > "$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
set -- "$tmp"/out/skarvel_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "expected one skarvel_*.deb, found: $*"
deb="$1"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = skarvel ] || fail "Package: $(field Package)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
# Linked libraries come from dpkg-shlibdeps; fontconfig, opened when first
# needed, is named by hand. Metafiles are drawn by the program itself.
names=$(printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for d in libfreetype6 libfontconfig1 libturbojpeg0 libpng16-16 libgif7 fonts-liberation2 xdg-utils; do
    printf '%s\n' "$names" | grep -qx "$d" || fail "Depends lacks $d: $depends"
done
for d in libuemf0 libemf2svg1 librsvg2-2 libcairo2; do
    if printf '%s\n' "$names" | grep -qx "$d"; then fail "Depends names $d, which the program no longer uses: $depends"; fi
done
# SDL is linked into the portable program; only the dynamic one needs the
# system's, and skarvel-tool draws nothing on a screen.
if [ ! -f "$portable" ]; then
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx libsdl2-2.0-0 ||
        fail "Depends lacks libsdl2-2.0-0: $depends"
fi

dpkg-deb -c "$deb" | awk '{ print $1, $6 }' > "$tmp/contents"
has() { grep -qxF -- "$1 $2" "$tmp/contents" || fail "the package lacks $2 ($1)"; }
has -rwxr-xr-x ./usr/bin/skarvel
has -rwxr-xr-x ./usr/bin/skarvel-tool
has -rw-r--r-- ./usr/share/applications/skarvel.desktop
for size in 16 32 48 64 128 256; do has -rw-r--r-- "./usr/share/icons/hicolor/${size}x${size}/apps/skarvel.png"; done
has -rw-r--r-- ./usr/share/man/man1/skarvel.1.gz
has -rw-r--r-- ./usr/share/man/man1/skarvel-tool.1.gz
has -rw-r--r-- ./usr/share/doc/skarvel/changelog.gz
has -rw-r--r-- ./usr/share/doc/skarvel/copyright
has -rwxr-xr-x ./usr/lib/skarvel/sample/skarvel
has -rw-r--r-- ./usr/lib/skarvel/sample/data/zaidimai.ini
has -rw-r--r-- ./usr/lib/skarvel/sample/buttons/demo_red.jpg

dpkg-deb -x "$deb" "$tmp/root"
desktop="$tmp/root/usr/share/applications/skarvel.desktop"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Skarvel' 'Icon=skarvel' 'Categories=Utility;' \
            'Exec="/usr/lib/skarvel/sample/skarvel" %f' 'MimeType=x-content/unix-software;x-content/win32-software;' \
            'Path=/usr/lib/skarvel/sample' 'Terminal=false'; do
    grep -qxF "$line" "$desktop" || fail "skarvel.desktop lacks the line $line"
done
# Offered for discs and sticks that carry software, never made the opener of
# every folder (on a machine without a file manager it would be).
grep -q 'inode/directory' "$desktop" && fail "skarvel.desktop claims folders: $(grep MimeType "$desktop")"
validation=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate: $validation"

copyright="$tmp/root/usr/share/doc/skarvel/copyright"
awk -f "$here/copyright_format.awk" "$copyright" || fail "the copyright file is not in the machine-readable format"
# The project's files and the carried fonts, each with its licence.
awk 'BEGIN { RS = "" } /^Files: \*\n/ && /\nCopyright: Skarvel developers\n/ && /\nLicense: all-rights-reserved(\n|$)/ { p = 1 }
     /^Files: assets\/fonts\// && /\nLicense: OFL-1.1(\n|$)/ { f = 1 }
     /^License: OFL-1.1\n/ && /SIL OPEN FONT LICENSE Version 1.1/ { t = 1 }
     END { exit !(p && f && t) }' "$copyright" ||
    { cat "$copyright"; fail "the copyright file lacks the project's files, the fonts or the fonts' licence"; }

# The same program in bin and in the sample: the portable build when there is
# one, as it was built (it is stripped already), else this build's.
program="$tmp/root/usr/bin/skarvel"
cmp -s "$program" "$tmp/root/usr/lib/skarvel/sample/skarvel" || fail "bin/skarvel and the sample's program differ"
if [ -f "$portable" ]; then
    cmp -s "$portable" "$program" || fail "the package does not hold the portable program $portable"
    needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }' | tr '\n' ' ')
    case "$needed" in *libSDL2*) fail "the packaged program needs SDL: $needed" ;; esac
    # Its libraries are linked in on purpose, and lintian is told so. Their
    # notices come with it, and the copyright file's header says where.
    has -rw-r--r-- ./usr/share/lintian/overrides/skarvel
    has -rw-r--r-- ./usr/share/doc/skarvel/copyright-libraries
    has -rw-r--r-- ./usr/lib/skarvel/sample/LIBRARIES.txt
    cmp -s "$(dirname "$portable")/LIBRARIES.txt" "$tmp/root/usr/lib/skarvel/sample/LIBRARIES.txt" ||
        fail "the sample's LIBRARIES.txt is not the portable build's"
    cmp -s "$(dirname "$portable")/LIBRARIES.txt" "$tmp/root/usr/share/doc/skarvel/copyright-libraries" ||
        fail "copyright-libraries is not the portable build's LIBRARIES.txt"
    awk 'NR == 1, /^$/' "$copyright" | grep -q " copyright-libraries, beside" ||
        fail "the copyright file's header does not name copyright-libraries"
    echo "the package holds the portable program (NEEDED: $needed)"
else
    echo "no portable program at $portable"
fi

# The packaged tool on the packaged sample, and a new collection made by it
# from the packaged program.
tool="$tmp/root/usr/bin/skarvel-tool"
# clean DIR: the check finds nothing but what it says of the programs a
# package built without the portable or the Windows program carries.
clean() {
    "$tool" check "$1" > "$tmp/check.out"
    grep -v -e '^skarvel: warning: the collection carries the Linux program only' \
        -e '^skarvel: warning: the Linux program is not the portable one' -e '^no problems' \
        -e '^[0-9] problems\{0,1\} (0 errors' "$tmp/check.out" > "$tmp/check.rest"
    [ ! -s "$tmp/check.rest" ] || return 1
    if [ -f "$portable" ]; then grep -q 'not the portable one' "$tmp/check.out" && return 1; fi
    return 0
}
clean "$tmp/root/usr/lib/skarvel/sample" || { cat "$tmp/check.out"; fail "the packaged sample collection is not clean"; }
if [ -f "$windows/skarvel.exe" ]; then
    cmp -s "$windows/skarvel.exe" "$tmp/root/usr/lib/skarvel/sample/skarvel.exe" || fail "the sample lacks skarvel.exe"
    grep -q 'Linux program only' "$tmp/check.out" && fail "check of the sample missed skarvel.exe"
fi
"$tool" new "$tmp/new" > /dev/null || fail "skarvel-tool new from the package"
cmp -s "$tmp/root/usr/bin/skarvel" "$tmp/new/skarvel" || fail "new did not copy the packaged program"
if [ -f "$portable" ]; then
    cmp -s "$tmp/root/usr/share/doc/skarvel/copyright-libraries" "$tmp/new/LIBRARIES.txt" ||
        fail "new did not lay out the packaged program's notices"
else
    [ -e "$tmp/root/usr/share/doc/skarvel/copyright-libraries" ] && fail "copyright-libraries without the portable program"
    [ -e "$tmp/new/LIBRARIES.txt" ] && fail "new laid out notices for a program that carries no libraries"
fi
clean "$tmp/new" || { cat "$tmp/check.out"; fail "the new collection is not clean"; }
if [ -f "$windows/skarvel.exe" ]; then grep -q 'Linux program only' "$tmp/check.out" && fail "check missed skarvel.exe"; fi
# The Windows programs, when they were built (scripts/build-windows.sh), go
# under lib/skarvel/windows/, and new lays out skarvel.exe with the
# autorun.inf that names it; without them there is no autorun.inf.
if [ -f "$windows/skarvel.exe" ]; then
    cmp -s "$windows/skarvel.exe" "$tmp/root/usr/lib/skarvel/windows/skarvel.exe" || fail "the package lacks skarvel.exe"
    cmp -s "$windows/skarvel.exe" "$tmp/new/skarvel.exe" || fail "new from the package did not lay out skarvel.exe"
    [ -f "$tmp/new/autorun.inf" ] || fail "new from the package wrote no autorun.inf beside skarvel.exe"
else
    [ -e "$tmp/new/autorun.inf" ] && fail "new from the package wrote autorun.inf without skarvel.exe"
fi

# lintian at its default level (errors and warnings), and the hardening
# tags, which it counts as information only.
command -v lintian > /dev/null || { echo "lintian is missing (scripts/setup-debian.sh installs it): not run"; exit 77; }
lintian --info "$deb" > "$tmp/lintian.out" 2> "$tmp/lintian.err"
status=$?
grep -E '^[EW]: |^I: [^ ]+ hardening-' "$tmp/lintian.out" > "$tmp/lintian.tags"
if [ "$status" -ne 0 ] || [ -s "$tmp/lintian.tags" ]; then
    cat "$tmp/lintian.tags" "$tmp/lintian.err"
    fail "lintian (exit status $status)"
fi
echo "ok: $(basename "$deb")"
