#!/bin/sh
# The Windows programs under Wine: cross-builds them (scripts/build-windows.sh),
# with the catalogue tests (test_catalogue.exe, googletest built from
# Debian's sources), then runs under Wine, on a virtual display of their own:
#   - the catalogue tests; those that cannot hold on Windows (POSIX modes,
#     symbolic links, names differing only in case) skip themselves;
#   - the scenario tests: skarvel-tool.exe replay gives the Linux tool's
#     output byte for byte (tests/scenarios/*.script);
#   - the profile reader: the lookups of the fuzz corpus give what the Linux
#     tool gives (tests/windows/lookups.sh), and `check` finds the same in
#     the scenario and sample collections, when the Linux build is there;
#   - file names in Windows-1257 and UTF-8 load the same pictures as on
#     Linux (tests/windows/baltic_names.sh);
#   - metafiles recorded by GDI (tests/windows/gdi_metafiles.cpp) and the
#     project's own, played by GDI and by our Linux player, agree within the
#     thresholds of tests/media/gdi_agreement_test.cpp, when the Linux build
#     is there;
#   - the monkey run over the hostile collection (tests/hostile/monkey.sh);
#   - the real window (tests/windows/real_window.sh): start, a slot click,
#     the picture window, compared loosely with the Linux program's window
#     when the Linux build is there (SKARVEL_BUILD, default build);
#   - skarvel-tool.exe new lays out a Windows author's collection
#     (tests/windows/new_collection.sh);
#   - the shell call's owner window and show command, and the box without a
#     collection (tests/windows/shell_open.sh);
#   - deep folders: paths over 260 characters, and the working folder's
#     limit (tests/windows/long_paths.sh);
#   - at 192 DPI: twice the size, sharp text (tests/windows/hidpi.sh);
#   - a picture larger than the screen: its window fits the work area with
#     its frame (tests/windows/big_picture.sh);
#   - the windows through Active Accessibility: a client walks the tree and
#     does a list item's default action (tests/windows/accessibility.sh).
# The Wine prefix is made once and kept in the build folder, keyed on Wine's
# version and this script; Wine's own fonts are copied into its Fonts folder
# and Wine manages no window itself (window hide and destroy in milliseconds,
# not seconds).
set -e
cd "$(dirname "$0")/.."
src="$(pwd)"
build="${SKARVEL_BUILD_WINDOWS:-build-windows}"
linux_build="${SKARVEL_BUILD:-build}"
sh scripts/build-windows.sh -DSKARVEL_TESTS=ON
build="$(cd "$build" && pwd)"

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
key="$(wine --version) $(dpkg-query -W -f='${Version}' fonts-wine) $(cksum < scripts/test-windows.sh)"
if [ "$(cat "$WINEPREFIX/.skarvel-key" 2>/dev/null)" != "$key" ]; then
  rm -rf "$WINEPREFIX"
  start=$(date +%s)
  wineboot -i > /dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
  echo "$key" > "$WINEPREFIX/.skarvel-key"
  echo "wine prefix made in $(($(date +%s) - start)) s"
fi

tool="$build/wine-tool.sh"
printf '#!/bin/sh\nexec wine "%s/skarvel-tool.exe" "$@"\n' "$build" > "$tool"
chmod +x "$tool"

failed=0
if wine "$build/test_catalogue.exe" --gtest_brief=1 > "$build/test_catalogue.log" 2>&1; then
  echo "PASS catalogue (Wine): $(grep -E '^\[  (PASSED|SKIPPED) ' "$build/test_catalogue.log" | tr -s ' ' | tr '\n' ' ')"
else
  echo "FAIL catalogue (Wine)"; cat "$build/test_catalogue.log"; failed=1
fi

for script in tests/scenarios/*.script; do
  name="$(basename "$script" .script)"
  if sh tests/scenarios/run_scenario.sh "$tool" "$src/$script" "$src/tests/data/scenarios/collection" > "$build/scenario-$name.diff" 2>&1; then
    echo "PASS scenario.$name (Wine)"
  else
    echo "FAIL scenario.$name (Wine)"; cat "$build/scenario-$name.diff"; failed=1
  fi
done

if [ -x "$linux_build/tools/skarvel-tool" ]; then
  linux_tool="$(cd "$linux_build/tools" && pwd)/skarvel-tool"
  sh tests/windows/lookups.sh "$linux_tool" "$tool" "$src" || failed=1
  sh tests/windows/baltic_names.sh "$linux_tool" "$tool" "$src/tests/data/scenarios/collection" || failed=1
  # skarvel-tool check finds the same problems, letter case included.
  for collection in tests/data/scenarios/collection sample/collection; do
    (set +e; cd "$collection"; "$linux_tool" check .; echo "[exit $?]") > "$build/check.linux" 2>&1
    (set +e; cd "$collection"; "$tool" check .; echo "[exit $?]") > "$build/check.windows" 2>&1
    if cmp -s "$build/check.linux" "$build/check.windows"; then
      echo "PASS check $collection (Wine): $(tail -n 2 "$build/check.linux" | head -n 1)"
    else
      echo "FAIL check $collection (Wine)"; diff "$build/check.linux" "$build/check.windows"; failed=1
    fi
  done
fi

# Our metafile player against GDI's: metafiles recorded by GDI and the
# project's own, each played by GDI under Wine onto white and by the Linux
# player (tests/media/gdi_agreement_test.cpp says how far apart they may be).
if [ -x "$linux_build/tests/test_media" ]; then
  gdi="$build/gdi-metafiles"
  rm -rf "$gdi" && mkdir -p "$gdi"
  cp tests/data/media/metafile/*.emf "$gdi/"
  if (cd "$gdi" && wine "$build/gdi_metafiles.exe" . *.emf) > "$build/gdi-metafiles.log" 2>&1 &&
     SKARVEL_GDI_METAFILES="$gdi" "$linux_build/tests/test_media" --gtest_filter='GdiAgreement.*' \
       >> "$build/gdi-metafiles.log" 2>&1; then
    echo "PASS metafiles against GDI (Wine): $(grep -c 'mean difference' "$build/gdi-metafiles.log") pictures"
  else
    echo "FAIL metafiles against GDI (Wine)"; cat "$build/gdi-metafiles.log"; failed=1
  fi
fi

if sh tests/hostile/monkey.sh "$tool" "$src" "${SKARVEL_WINE_MONKEY_EVENTS:-2000}" > "$build/monkey.log" 2>&1; then
  echo "PASS hostile.monkey (Wine): $(grep '^monkey: .* events' "$build/monkey.log")"
else
  echo "FAIL hostile.monkey (Wine)"; tail -n 30 "$build/monkey.log"; failed=1
fi

linux_program=""
[ -x "$linux_build/app/skarvel" ] && linux_program="$(cd "$linux_build/app" && pwd)/skarvel"
if sh tests/windows/real_window.sh "$build/skarvel.exe" "$src/tests/data/scenarios/collection" "$linux_program" "$build/real-window"; then
  echo "PASS real_window (Wine)"
else
  echo "FAIL real_window (Wine)"; failed=1
fi
if sh tests/windows/accessibility.sh "$build/skarvel.exe" "$build/msaa_client.exe" \
    "$src/tests/data/scenarios/collection" > "$build/accessibility.log" 2>&1; then
  echo "PASS accessibility (Wine): $(tail -n 1 "$build/accessibility.log")"
else
  echo "FAIL accessibility (Wine)"; tail -n 40 "$build/accessibility.log"; failed=1
fi
sh tests/windows/new_collection.sh "$build" || failed=1
for test in shell_open long_paths hidpi big_picture; do
  case $test in
    shell_open) set -- "$build/skarvel.exe" "$build/report_start.exe" ;;
    *) set -- "$build/skarvel.exe" ;;
  esac
  if sh "tests/windows/$test.sh" "$@" "$src/tests/data/scenarios/collection" "$build/$test" > "$build/$test.log" 2>&1; then
    printf 'PASS %s (Wine): %s\n' "$test" "$(grep -v '^PASS' "$build/$test.log" | tr '\n' ' ' | cut -c 1-400)"
  else
    echo "FAIL $test (Wine)"; tail -n 20 "$build/$test.log"; failed=1
  fi
done
wineserver -k 2>/dev/null || true
exit $failed
