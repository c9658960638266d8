#!/bin/sh
# Tests the portable program (scripts/build-portable.sh) as a stick would meet
# it on other machines:
# - what it needs at load time: glibc's own libraries and at most Xlib, no
#   glibc symbol newer than 2.17 (the maths functions are bound to their
#   first versions), nothing of libstdc++ or libgcc (objdump);
# - started in minimal Debian 11, 12 and 13 roots (debootstrap minbase plus
#   libx11-6 and libxext6 only: no font and no fontconfig anywhere), against
#   a virtual display of this machine: its first frame and the frame after a
#   click on the first slot are compared with the same frames of the program
#   built here; without a display it must say so within a second and leave
#   no process behind;
# - an odd root, Debian 12 with Xlib alone (no Xext, no Wayland, no
#   fontconfig): SDL's X11 driver needs Xext, so the program must say that
#   it is missing (and Wayland's client library for a Wayland session);
# - Wayland: Debian 13 with fonts, Wayland's client library and xkbcommon,
#   and no OpenGL, EGL, Mesa or cursor theme, under a headless sway of this
#   machine: every slot of every category and every big picture clicked, the
#   compositor killed under the program, and the two libraries it opens for
#   Wayland taken away one by one (tests/wayland/root_test.py);
# - a collection laid out by skarvel-tool new carries this program and shows
#   as the program built here shows it.
#
#   sh scripts/test-portable.sh [NORMAL_SKARVEL]   (default build/app/skarvel)
#   sh scripts/test-portable.sh --prepare          makes the roots only
#
# The roots are kept in build/roots (SKARVEL_ROOTS; scripts/make-root.sh).
# Needs root.
set -eu
cd "$(dirname "$0")/.."
roots="${SKARVEL_ROOTS:-build/roots}"
if [ "${1:-}" = --prepare ]; then
  prepare=yes
else
  prepare=""
  normal="$(readlink -f "${1:-build/app/skarvel}")"
fi
portable="$(readlink -f "${SKARVEL_BUILD_PORTABLE:-build-portable}")/skarvel"
if [ "$(id -u)" -ne 0 ]; then
  exec sudo SKARVEL_ROOTS="$roots" SKARVEL_BUILD_PORTABLE="${SKARVEL_BUILD_PORTABLE:-build-portable}" \
    sh scripts/test-portable.sh "${prepare:+--prepare}${prepare:-$normal}"
fi

# The roots are made side by side (the downloads take most of the time), or
# found in the cache: Debian 11, 12 and 13 with Xlib and Xext alone, and an
# odd machine, Debian 12 with Xlib and nothing else of X11, no Wayland, no
# fontconfig.
suites="bullseye bookworm trixie"
# What the program opens on a Wayland desktop, with fonts, and Xlib and Xext
# for X11; no OpenGL, EGL or cursor theme.
wayland_packages="libx11-6 libxext6 libwayland-client0 libxkbcommon0 libfontconfig1 fonts-dejavu-core"
wayland_packages="$(echo $wayland_packages)"
make_roots() {
  start=$(date +%s)
  makers=""
  for suite in $suites; do
    sh scripts/make-root.sh "run-$suite" "$suite" "$roots" libx11-6 libxext6 >"$made/$suite.root" &
    makers="$makers $!"
  done
  sh scripts/make-root.sh run-bare bookworm "$roots" libx11-6 >"$made/bare.root" &
  makers="$makers $!"
  sh scripts/make-root.sh run-wayland trixie "$roots" $wayland_packages >"$made/wayland.root" &
  makers="$makers $!"
  for m in $makers; do wait "$m" || true; done
  echo "roots ready in $(($(date +%s) - start)) s"
}
if [ -n "$prepare" ]; then
  made="$(mktemp -d)"
  make_roots
  status=0
  for suite in bullseye bookworm trixie bare wayland; do
    [ -d "$(cat "$made/$suite.root")" ] || { echo "test-portable.sh: no $suite root was made" >&2; status=1; }
  done
  rm -rf "$made"
  exit $status
fi
[ -x "$normal" ] || { echo "test-portable.sh: $normal is missing: build the program first" >&2; exit 1; }
[ -x "$portable" ] || { echo "test-portable.sh: $portable is missing: run scripts/build-portable.sh" >&2; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# ---- what the program needs at load time --------------------------------
needed="$(objdump -p "$portable" | awk '$1 == "NEEDED" { print $2 }' | sort | tr '\n' ' ')"
echo "NEEDED: $needed"
for lib in $needed; do
  case "$lib" in
    libc.so.6 | libm.so.6 | libdl.so.2 | libpthread.so.0 | librt.so.1 | ld-linux-x86-64.so.2 | libX11.so.6) ;;
    *) fail "the portable program needs $lib" ;;
  esac
done
# The version column of the dynamic symbols, as in "GLIBC_2.29" or "(GLIBC_2.2.5)".
versions="$(objdump -T "$portable" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\(?[A-Z][A-Z_]*_[0-9][0-9.]*\)?$/) print $i }' |
  tr -d '()' | sort -u)"
highest="$(echo "$versions" | sed -n 's/^GLIBC_//p' | sort -V | tail -n 1)"
echo "highest glibc symbol version: GLIBC_$highest"
[ "$(printf '%s\n2.17\n' "$highest" | sort -V | tail -n 1)" = 2.17 ] || {
  fail "it needs GLIBC_$highest, newer than 2.17"
  objdump -T "$portable" | grep -E 'GLIBC_2\.(1[89]|[2-9][0-9])' | head -n 20
}
# The maths functions glibc 2.27 and 2.29 versioned anew: the first versions.
for name in exp log pow expf logf powf; do
  version="$(objdump -T "$portable" | awk -v n="$name" '$NF == n { print $(NF - 1) }' | tr -d '()')"
  case "$version" in
    "" | GLIBC_2.2.5) ;;
    *) fail "$name is bound to $version" ;;
  esac
done
other="$(echo "$versions" | grep -v '^GLIBC_' | tr '\n' ' ')"
[ -z "$other" ] || fail "it needs symbol versions other than glibc's: $other"

# ---- the program in minimal roots ---------------------------------------
work="$(mktemp -d)"
xvfb_pid=""
pid=""
mounted=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  for m in $mounted; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

free_display() {  # above this number
  for n in $(seq $(($1 + 1)) 299); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then echo ":$n"; return 0; fi
  done
  echo "test-portable.sh: no free display number" >&2; exit 1
}
display="$(free_display 49)"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
# A display that nobody serves, for the runs that must find none.
nowhere="$(free_display 249)"

wait_for() {  # seconds, command...
  n=$(($1 * 10)); shift
  while [ $n -gt 0 ]; do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; n=$((n - 1)); done
  return 1
}
window() {
  w="$(xdotool search --onlyvisible --class SKARVEL 2>/dev/null | head -n 1)"
  [ -n "$w" ] && echo "$w"
}
# The window's picture once it has stopped changing.
settled_frame() {  # window, file
  timeout 10 import -window "$1" "$2.0.png" 2>/dev/null || true
  for _ in $(seq 50); do
    sleep 0.2
    timeout 10 import -window "$1" "$2" 2>/dev/null || continue
    [ "$(compare -metric AE "$2" "$2.0.png" null: 2>&1 || true)" = 0 ] && return 0
    cp "$2" "$2.0.png"
  done
  return 1
}
# Starts the program with the given command, takes the first frame and the
# frame after a click on the first slot: NAME.first.png, NAME.slot.png.
frames() {  # name, command...
  name="$1"; shift
  "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  if ! wait_for 20 window; then
    fail "$name: no window appeared: $(cat "$work/$name.log")"
    kill "$pid" 2>/dev/null; pid=""
    return 1
  fi
  win="$(window)"
  settled_frame "$win" "$work/$name.first.png" || fail "$name: the window did not settle"
  xdotool mousemove --window "$win" 118 171 click 1
  settled_frame "$win" "$work/$name.slot.png" || fail "$name: the window did not settle after the click"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; pid=""
  wait_for 5 sh -c '! xdotool search --onlyvisible --class SKARVEL' || true
}
# Pixels that differ by more than 2 % of the full range, of 800 x 432.
differing() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 || true; }

wait_for 10 test -e "/tmp/.X11-unix/X${display#:}" || { echo "test-portable.sh: Xvfb did not start" >&2; exit 1; }
mkdir -p "$work/here"
cp -R sample/collection/. "$work/here/"
cp "$normal" "$work/here/skarvel"
frames normal sh -c "cd '$work/here' && exec ./skarvel"
[ "$(differing "$work/normal.first.png" "$work/normal.slot.png")" != 0 ] ||
  fail "a click on the first slot changed nothing in the program built here"

# A collection made by skarvel-tool new carries this very program.
tool="$(dirname "$normal")/../tools/skarvel-tool"
if [ -x "$tool" ]; then
  # The tool finds build-portable/skarvel by itself; another folder is named.
  if [ -n "${SKARVEL_BUILD_PORTABLE:-}" ]; then
    SKARVEL_PORTABLE_PROGRAM="$portable" "$tool" new "$work/new" >"$work/new.out" 2>&1
  else
    "$tool" new "$work/new" >"$work/new.out" 2>&1
  fi || fail "skarvel-tool new: $(cat "$work/new.out")"
  cmp -s "$portable" "$work/new/skarvel" && grep -q '^The program is the portable build' "$work/new.out" ||
    fail "skarvel-tool new did not lay out the portable program: $(cat "$work/new.out")"
  cmp -s "$(dirname "$portable")/LIBRARIES.txt" "$work/new/LIBRARIES.txt" ||
    fail "skarvel-tool new did not lay out the notices of the portable program's libraries"
  mkdir -p "$work/new-here"
  cp -R "$work/new/." "$work/new-here/"
  cp "$normal" "$work/new-here/skarvel"
  frames new-normal sh -c "cd '$work/new-here' && exec ./skarvel"
else
  fail "$tool is missing: skarvel-tool new was not tried"
fi

# Font files and fontconfig's library anywhere in a root but the collection.
fonts_in() {
  find "$1" -xdev -path "$1/collection" -prune -o -path "$1/proc" -prune -o \
    \( -name '*.ttf' -o -name '*.otf' -o -name '*.ttc' -o -name '*.pfb' -o -name '*.pcf*' \
       -o -name '*.woff*' -o -name 'libfontconfig.so*' \) -print | head -n 3
}
libraries_in() {  # root, library...
  root="$1"; shift
  for lib in "$@"; do
    find "$root/lib" "$root/usr/lib" -name "$lib" 2>/dev/null | head -n 1
  done
}
# Any process whose root is the given folder: the program, or one it started.
processes_in() {
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ]; then echo "${p#/proc/}"; fi
  done
}
# Text shows: the title strip of the first slot holds more than its two
# plain colours (the same check as the program's own no-fonts test).
has_text() { [ "$(convert "$1" -crop 200x20+18+161 -unique-colors txt:- | tail -n +2 | wc -l)" -gt 8 ]; }
[ -f "$work/normal.first.png" ] && ! has_text "$work/normal.first.png" && fail "no text in the first frame of the program built here"

# Without a reachable display the program says so and ends within a second,
# leaving nothing behind; a machine without Wayland's client library is told
# that it lacks it.
no_display() {  # name, root, expected text, env arguments...
  name="$1"; root="$2"; expected="$3"; shift 3
  begin=$(date +%s%N)
  status=0
  timeout 5 chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root "$@" \
    /bin/sh -c 'cd /collection && exec ./skarvel' >"$work/$name.out" 2>"$work/$name.err" || status=$?
  ms=$((($(date +%s%N) - begin) / 1000000))
  echo "$name: exit $status after $ms ms: $(cat "$work/$name.err")"
  [ "$status" != 124 ] || fail "$name: still running after 5 s"
  [ "$status" != 0 ] || fail "$name: exit status 0"
  [ "$ms" -lt 1000 ] || fail "$name: took $ms ms to give up"
  grep -q '^skarvel: cannot open the display (.*)$' "$work/$name.err" || fail "$name: no display message"
  grep -qF -- "$expected" "$work/$name.err" || fail "$name: the message does not say \"$expected\""
  left="$(processes_in "$root")"
  [ -z "$left" ] || fail "$name: processes left in the root: $left"
}

made="$work"
make_roots

# Lays a collection with the portable program out in a root, with the
# system's files and the X socket folder of this machine bound in.
enter_root() {  # root, collection
  root="$1"
  rm -rf "$root/collection"
  mkdir -p "$root/collection" "$root/tmp/.X11-unix"
  cp -R "$2/." "$root/collection/"
  [ -e "$root/collection/skarvel" ] || cp "$portable" "$root/collection/skarvel"
  mount -t proc proc "$root/proc" && mounted="$root/proc $mounted"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounted="$root/tmp/.X11-unix $mounted"
}
leave_root() {  # root
  for m in $mounted; do umount "$m"; done
  mounted=""
  rm -rf "$1/collection"
}
# Compares the portable program's frames in a root with those the program
# built here showed for the same collection; then the runs without a display.
in_root() {  # name, root, frames of the program built here
  name="$1"; root="$2"; reference="$3"
  if frames "$name" chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$display" \
      /bin/sh -c 'cd /collection && exec ./skarvel'; then
    first="$(differing "$work/$reference.first.png" "$work/$name.first.png")"
    slot="$(differing "$work/$reference.slot.png" "$work/$name.slot.png")"
    echo "$name: first frame $first, after the slot click $slot pixels differ from the program built here"
    # The same fonts and pictures: the frames are expected equal.
    [ "$first" = 0 ] || fail "$name: the first frame differs in $first pixels"
    [ "$slot" = 0 ] || fail "$name: the frame after the slot click differs in $slot pixels"
  fi
  no_display "$name, no display" "$root" "neither DISPLAY nor WAYLAND_DISPLAY is set"
  no_display "$name, a display that is not there" "$root" "no X11 display at DISPLAY=$nowhere" DISPLAY="$nowhere"
}

for suite in $suites bare; do
  root="$(cat "$work/$suite.root")"
  [ -d "$root" ] || { fail "$suite: no root was made"; continue; }
  root="$(cd "$root" && pwd)"
  # No font anywhere: the faces the program carries alone draw the text.
  fonts="$(fonts_in "$root")"
  [ -z "$fonts" ] || fail "$suite: the root has fonts or fontconfig: $fonts"
  enter_root "$root" sample/collection
  if [ "$suite" = bare ]; then
    present="$(libraries_in "$root" 'libXext.so*' 'libwayland-client.so*' 'libxkbcommon.so*' 'libXcursor.so*')"
    [ -z "$present" ] || fail "bare: the root has what it should lack: $present"
    # The display is there, but SDL cannot use it without Xext.
    no_display "bare, X11" "$root" "DISPLAY=$display needs libXext.so.6, which is not installed" DISPLAY="$display"
    no_display "bare, Wayland alone" "$root" \
      "DISPLAY is not set; WAYLAND_DISPLAY=wayland-0 needs libwayland-client.so.0, which is not installed" \
      WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=/tmp
    no_display "bare, no display" "$root" "neither DISPLAY nor WAYLAND_DISPLAY is set"
  else
    in_root "$suite" "$root" normal
  fi
  leave_root "$root"
  if [ "$suite" = trixie ] && [ -f "$work/new-normal.first.png" ]; then
    enter_root "$root" "$work/new"
    in_root trixie-new "$root" new-normal
    leave_root "$root"
  fi
done

# ---- Wayland, in a Debian 13 root ------------------------------------------
helper="$(dirname "$normal")/../tests/wayland-pointer"
wayland_root="$(cat "$work/wayland.root")"
if [ ! -d "$wayland_root" ]; then
  fail "wayland: no root was made"
elif [ ! -x "$helper" ] || ! command -v sway >/dev/null 2>&1; then
  fail "wayland: $helper or sway is missing (build the tests; scripts/setup-debian.sh installs sway)"
else
  python3 tests/wayland/root_test.py "$portable" "$helper" sample/collection "$wayland_root" ||
    fail "the portable program on Wayland in a Debian 13 root"
fi

[ "$failures" -eq 0 ] || { echo "test-portable.sh: $failures failures"; exit 1; }
echo "PASS"
