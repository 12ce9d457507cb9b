#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test; non-zero on any failure.
#   native   unit tests of the Windows-free code (then again under sanitizers)
#   win32    the shipped 32-bit files: static checks, and unit, window and end-to-end
#            tests under 32-bit Wine
#   win64    the same sources built for 64-bit Windows: a compile check, no tests
set -uo pipefail
cd "$(dirname "$0")"
export TESMAR_BUILD=$(realpath -m "${TESMAR_BUILD:-build}")
tools/build.sh || exit 1

status=0
for tree in native win32; do
  echo "== tests: $tree"
  ctest --test-dir "$TESMAR_BUILD/$tree" --output-on-failure || status=1
done
tools/sanitize.sh || status=1
echo "== fuzz smoke run"
fuzz/run.sh 20 || status=1
exit $status
