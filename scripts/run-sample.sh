#!/bin/sh
# Builds Skarvel, lays out the sample collection with the program beside its
# catalogue (build/sample) and starts it there. Without a display it runs on
# a virtual one and saves a screenshot instead.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target skarvel skarvel-tool
rm -rf build/sample
mkdir -p build/sample
cp -R sample/collection/. build/sample/
# The collection carries the portable program when it has been built
# (scripts/build-portable.sh), as a disc would; else this build, stripped.
if [ -x build-portable/skarvel ]; then
  echo "The sample carries the portable program (build-portable/skarvel)."
  cp build-portable/skarvel build/sample/skarvel
  cp build-portable/LIBRARIES.txt build/sample/LIBRARIES.txt
else
  echo "The sample carries this machine's build, stripped (sh scripts/build-portable.sh makes the portable one)."
  cp build/app/skarvel-stripped build/sample/skarvel
fi
cd build/sample
if [ -n "${DISPLAY:-}" ]; then
  exec ./skarvel
fi
shot="$(pwd)/../skarvel-screenshot.png"
echo "No display found (DISPLAY is not set): running Skarvel on a virtual display (Xvfb) instead."
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  ./skarvel & pid=$!
  sleep 3
  win=$(xdotool search --sync --onlyvisible --class SKARVEL | head -n 1)
  if [ -n "$win" ]; then import -window "$win" "$0"; else import -window root "$0"; fi
  kill $pid; wait $pid 2>/dev/null || true' "$shot"
echo "Screenshot of the window: $shot"
