#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test; non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")"
build=${TESMAR_BUILD:-build}
tools/build.sh || exit 1

status=0
for tree in native win32 win64; do
  echo "== tests: $tree"
  ctest --test-dir "$build/$tree" --output-on-failure || status=1
done
exit $status
