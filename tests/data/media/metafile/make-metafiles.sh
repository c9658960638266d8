#!/bin/sh
# Rebuilds the committed test metafiles (make_metafiles.cpp writes their records).
set -e
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
c++ -std=c++20 -Wall -Wextra -o "$out/make_metafiles" make_metafiles.cpp
"$out/make_metafiles"
