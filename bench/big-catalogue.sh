#!/bin/sh
# Start-up and two slot clicks with a games file of SIZE_MB megabytes: a copy
# of the sample collection whose data/zaidimai.ini is padded with comment
# lines before its entries, played through `skarvel-tool replay`. Prints the
# peak resident memory, the CPU time, how often the games file was opened and
# how many bytes of it were read, and the first slot and the title shown
# (name, visible, text): the same answers at every size under the reader's
# limit of 512 MB, none above it.
#
#   sh bench/big-catalogue.sh SKARVEL_TOOL SIZE_MB [SIZE_MB ...]
#
# Needs strace and GNU time (scripts/setup-debian.sh installs both).
set -eu
tool="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
src="$(cd "$(dirname "$0")/.." && pwd)/sample/collection"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-8s %12s %10s %7s %14s  %s\n' size_mb peak_rss_mb cpu_s opens bytes_read shown
for mb in "$@"; do
  rm -rf "$work/c"
  cp -R "$src" "$work/c"
  games="$work/c/data/zaidimai.ini"
  line='; padding of the games file, to make it large, line after line'
  # 64-byte lines (with CRLF), then the entries as the sample has them.
  { yes "$line" | head -c $((mb * 1048576)) | sed 's/$/\r/' | head -c $((mb * 1048576 / 64 * 64))
    cat "$src/data/zaidimai.ini"; } > "$work/games"
  mv "$work/games" "$games"
  touch -d '1 hour ago' "$games"
  sleep 2.1  # past the time a freshly changed file is read at every lookup
  printf 'click game1\nclick game2\ndump\n' > "$work/script"
  (cd "$work/c" && strace -f -qq -e trace=openat,read,close -o "$work/trace" \
    /usr/bin/time -f '%M %U %S' -o "$work/time" "$tool" replay "$work/script" > "$work/out" 2>&1) || true
  # Bytes read through descriptors while they stand for the games file.
  set -- $(awk '
    /openat\(/ && / = [0-9]+$/ { fd = $NF; games[fd] = ($0 ~ /zaidimai\.ini/); if (games[fd]) opens++ }
    /close\(/ { fd = $0; sub(/.*close\(/, "", fd); sub(/\).*/, "", fd); games[fd] = 0 }
    /read\(/ && / = [0-9]+$/ { fd = $0; sub(/.*read\(/, "", fd); sub(/,.*/, "", fd); if (games[fd]) bytes += $NF }
    END { print opens + 0, bytes + 0 }' "$work/trace")
  opens=$1 bytes=$2
  shown=$(grep -E '^(game1|pavadinimas) ' "$work/out" | sed 's/ .*visible=\([01]\).*text=/ \1 /' | tr '\n' ' ')
  read -r rss user sys < "$work/time"
  awk -v mb="$(($(wc -c < "$games") / 1048576))" -v rss="$rss" -v cpu="$user + $sys" -v o="$opens" -v b="$bytes" \
    -v shown="$shown" 'BEGIN { split(cpu, t, " [+] "); printf "%-8s %12.1f %10.2f %7s %14s  %s\n", mb, rss / 1024, t[1] + t[2], o, b, shown }'
done
