#!/bin/sh
# Makes (or reuses) a minimal Debian root:
#   make-root.sh NAME SUITE DIR [PACKAGE...]
# prints the root's folder. The root lives in DIR/NAME-KEY, where KEY is a
# hash of this script, the suite, the archive and the packages: any change
# makes a new root and the old ones of that NAME go. Needs root (debootstrap,
# chroot) and fetches only from the Debian archive the machine's apt uses.
set -e
[ $# -ge 3 ] || { echo "usage: make-root.sh NAME SUITE DIR [PACKAGE...]" >&2; exit 2; }
name="$1"; suite="$2"; dir="$3"; shift 3
packages="$*"
here="$(cd "$(dirname "$0")" && pwd)"

# The archive the machine's own apt sources name (deb822 or one-line form).
mirror="$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
  sed -n -e 's/^URIs: *\([^ ]*\/debian\)\/* *$/\1/p' -e 's/^deb  *\(\[[^]]*\]  *\)\{0,1\}\([^ ]*\/debian\)\/*  *.*/\2/p' | head -n 1)"
mirror="${mirror:-http://deb.debian.org/debian}"

key="$(printf '%s\n' "$suite" "$mirror" "$packages" | cat - "$here/make-root.sh" | sha256sum | cut -c1-12)"
root="$dir/$name-$key"
if [ -f "$root/.made" ]; then echo "$root"; exit 0; fi

# A root is removed only when nothing is mounted in it: a bound source tree
# or X socket folder left by an interrupted run would go with it.
remove_root() {
  [ -e "$1" ] || return 0
  abs="$(cd "$1" && pwd -P)"
  if awk '{ print $2 }' /proc/mounts | grep -q "^$abs/"; then
    echo "make-root.sh: something is still mounted in $abs; unmount it first" >&2
    exit 1
  fi
  rm -rf "$abs"
}
mkdir -p "$dir"
for old in "$dir/$name"-*; do
  [ -d "$old" ] && [ "$old" != "$root" ] && remove_root "$old"
done
remove_root "$root"
echo "Making a $suite root in $root" >&2
log="$dir/$name-$key.log"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$log" 2>&1 || { tail -n 20 "$log" >&2; exit 1; }
# apt inside the root uses the same archive, sources included.
echo "deb $mirror $suite main" >"$root/etc/apt/sources.list"
echo "deb-src $mirror $suite main" >>"$root/etc/apt/sources.list"
# The packages through apt, which fetches several at a time (debootstrap
# fetches one after another).
if [ -n "$packages" ]; then
  mount -t proc proc "$root/proc"
  trap 'umount "$root/proc" 2>/dev/null || true' EXIT
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive /bin/sh -e -c "
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $packages
    apt-get clean" >>"$log" 2>&1 || { tail -n 20 "$log" >&2; exit 1; }
  umount "$root/proc"
  trap - EXIT
fi
touch "$root/.made"
echo "$root"
