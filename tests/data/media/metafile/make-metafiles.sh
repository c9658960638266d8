#!/bin/sh
# Rebuilds the committed test metafiles with libuemf (libuemf-dev).
set -e
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
c++ -std=c++20 -Wall -Wextra -o "$out/make_metafiles" make_metafiles.cpp -luemf
"$out/make_metafiles"
