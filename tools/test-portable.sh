#!/bin/sh
# Tests the portable program (tools/build-portable.sh) as a stick would meet
# it on other machines:
# - what it needs at load time: glibc's own libraries and at most Xlib, no
#   glibc symbol newer than 2.31, nothing of libstdc++ or libgcc (objdump);
# - started in minimal Debian 11, 12 and 13 roots (debootstrap minbase plus
#   libx11-6 and libxext6 only), against a virtual display of this machine:
#   its first frame and the frame after a click on the first slot are
#   compared with the same frames of the program built here.
#
#   sh tools/test-portable.sh NORMAL_SKARVEL
#
# The roots are kept in build/roots (tools/make-root.sh). Needs root.
set -eu
cd "$(dirname "$0")/.."
normal="$(readlink -f "${1:-build/app/skarvel}")"
roots="${SKARVEL_ROOTS:-build/roots}"
portable="$(readlink -f "${SKARVEL_BUILD_PORTABLE:-build-portable}")/skarvel"
if [ "$(id -u)" -ne 0 ]; then
  exec sudo SKARVEL_ROOTS="$roots" SKARVEL_BUILD_PORTABLE="${SKARVEL_BUILD_PORTABLE:-build-portable}" \
    sh tools/test-portable.sh "$normal"
fi
[ -x "$normal" ] || { echo "test-portable.sh: $normal is missing: build the program first" >&2; exit 1; }
[ -x "$portable" ] || { echo "test-portable.sh: $portable is missing: run tools/build-portable.sh" >&2; exit 1; }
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
[ "$(printf '%s\n2.31\n' "$highest" | sort -V | tail -n 1)" = 2.31 ] || fail "it needs GLIBC_$highest, newer than 2.31"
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

display=""
for n in $(seq 50 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "test-portable.sh: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"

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

# The roots are made side by side (the downloads take most of the time), or
# found in the cache.
suites="bullseye bookworm trixie"
start=$(date +%s)
makers=""
for suite in $suites; do
  sh tools/make-root.sh "run-$suite" "$suite" "$roots" libx11-6 libxext6 >"$work/$suite.root" &
  makers="$makers $!"
done
for m in $makers; do wait "$m" || true; done
echo "roots ready in $(($(date +%s) - start)) s"
for suite in $suites; do
  root="$(cat "$work/$suite.root")"
  [ -d "$root" ] || { fail "$suite: no root was made"; continue; }
  root="$(cd "$root" && pwd)"
  rm -rf "$root/collection"
  mkdir -p "$root/collection" "$root/tmp/.X11-unix"
  cp -R sample/collection/. "$root/collection/"
  cp "$portable" "$root/collection/skarvel"
  mount -t proc proc "$root/proc" && mounted="$root/proc $mounted"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounted="$root/tmp/.X11-unix $mounted"
  if frames "$suite" chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$display" \
      /bin/sh -c 'cd /collection && exec ./skarvel'; then
    first="$(differing "$work/normal.first.png" "$work/$suite.first.png")"
    slot="$(differing "$work/normal.slot.png" "$work/$suite.slot.png")"
    echo "$suite: first frame $first, after the slot click $slot pixels differ from the program built here"
    # The same fonts and pictures: the frames are expected equal.
    [ "$first" = 0 ] || fail "$suite: the first frame differs in $first pixels"
    [ "$slot" = 0 ] || fail "$suite: the frame after the slot click differs in $slot pixels"
  fi
  for m in $mounted; do umount "$m"; done
  mounted=""
  rm -rf "$root/collection"
done

[ "$failures" -eq 0 ] || { echo "test-portable.sh: $failures failures"; exit 1; }
echo "PASS"
