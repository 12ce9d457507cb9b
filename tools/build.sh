#!/usr/bin/env bash
# Installs what is missing and builds the three trees:
#   native  host code that needs no Windows API (fast tests, sanitizers, benchmarks)
#   win32   the product: the 32-bit DLL and host stand-in the player loads
#   win64   the same sources for 64-bit Windows, whose tests run under Wine here
# TESMAR_BUILD names the build folder (default build); TESMAR_TREES limits the trees.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${TESMAR_BUILD:-build}
trees=${TESMAR_TREES:-native win32 win64}

tools/setup.sh
for tree in $trees; do
  case $tree in
    native) toolchain=() ;;
    win32) tools/build-libpng-windows.sh i686; toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake") ;;
    win64) tools/build-libpng-windows.sh x86_64; toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake") ;;
    *) echo "build.sh: unknown tree '$tree'" >&2; exit 2 ;;
  esac
  [ -f "$build/$tree/CMakeCache.txt" ] || cmake -S . -B "$build/$tree" "${toolchain[@]}" >/dev/null
  cmake --build "$build/$tree" -j2
done
