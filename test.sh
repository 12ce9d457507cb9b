#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test; non-zero on any failure.
#   native   unit tests of the Windows-free code (then again under sanitizers)
#   win32    static checks of the shipped 32-bit files
#   win64    the same sources as 64-bit Windows programs under Wine: unit,
#            window and end-to-end tests
set -uo pipefail
cd "$(dirname "$0")"
build=${TESMAR_BUILD:-build}
tools/build.sh || exit 1

status=0
for tree in native win32 win64; do
  echo "== tests: $tree"
  ctest --test-dir "$build/$tree" --output-on-failure || status=1
done
tools/sanitize.sh || status=1
echo "== fuzz smoke run"
fuzz/run.sh 20 || status=1
exit $status
