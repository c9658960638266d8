#!/bin/sh
# Cross-builds the Windows programs with Debian's mingw-w64:
#   build-windows/skarvel.exe        the program (GUI subsystem)
#   build-windows/skarvel-tool.exe   the companion command (console)
# Both static: no MinGW DLL goes beside them. The build folder can be named
# with SKARVEL_BUILD_WINDOWS (default build-windows).
set -e
cd "$(dirname "$0")/.."
build="${SKARVEL_BUILD_WINDOWS:-build-windows}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSKARVEL_TESTS=OFF "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
for exe in skarvel skarvel-tool; do
  [ -f "$build/$exe.exe" ] || continue
  x86_64-w64-mingw32-strip "$build/$exe.exe"
done
