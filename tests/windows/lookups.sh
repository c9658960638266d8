#!/bin/sh
# The profile reader of the Windows tool against the Linux one's: every
# profile case of the fuzz corpus (capacity, section, key, file bytes; see
# fuzz/fuzz_profile.cpp) is looked up by both, and what they print and their
# exit statuses must be the same, byte for byte.
# usage: lookups.sh LINUX_TOOL WINDOWS_TOOL SOURCE_ROOT
set -u
linux="$1"; windows="$2"; src="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
for case in "$src"/fuzz/corpus/fuzz_profile/*; do
  name="$(basename "$case")"
  args="$(python3 - "$case" "$work/$name.ini" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
capacity = data[0] | data[1] << 8
section, key, rest = data[2:].split(b"\0", 2)
open(sys.argv[2], "wb").write(rest)
print(section.decode("ascii"), key.decode("ascii"), capacity)
PY
)" || { echo "FAIL lookup $name: cannot read the case"; failed=1; continue; }
  # shellcheck disable=SC2086
  (cd "$work" && "$linux" lookup "$name.ini" $args; echo "[exit $?]") > "$work/$name.linux" 2>&1
  # shellcheck disable=SC2086
  (cd "$work" && "$windows" lookup "$name.ini" $args; echo "[exit $?]") > "$work/$name.windows" 2>&1
  if cmp -s "$work/$name.linux" "$work/$name.windows"; then
    echo "PASS lookup $name: $(head -c 60 "$work/$name.linux" | head -n 1)"
  else
    echo "FAIL lookup $name"; diff "$work/$name.linux" "$work/$name.windows" | head -n 10; failed=1
  fi
done
exit $failed
