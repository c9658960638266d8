#!/bin/sh
# Writes the scenarios' expected files (tests/scenarios/*.expected) again from
# what the program prints now, and shows what changed, for a person to look
# at before committing it: a layout change moves many lines of these dumps.
# usage: sh scripts/rewrite-scenarios.sh [BUILD]   (BUILD: default build)
set -e
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" -j2 --target skarvel-tool > /dev/null
tool="$(cd "$build" && pwd)/tools/skarvel-tool"
for script in tests/scenarios/*.script; do
  SKARVEL_REWRITE_EXPECTED=1 sh tests/scenarios/run_scenario.sh "$tool" "$(pwd)/$script" \
    "$(pwd)/tests/data/scenarios/collection" > /dev/null
done
if git diff --quiet -- 'tests/scenarios/*.expected'; then
  echo "The expected dumps are as they were."
else
  git diff --stat -- 'tests/scenarios/*.expected'
  git diff -- 'tests/scenarios/*.expected'
fi
