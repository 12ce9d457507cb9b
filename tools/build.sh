#!/usr/bin/env bash
# Installs what is missing and builds the three trees:
#   native  host code that needs no Windows API (fast tests, sanitizers, benchmarks)
#   win32   the product: the 32-bit DLL and host stand-in the player loads, and the
#           Windows tests, which run these files under 32-bit Wine
#   win64   the same sources for 64-bit Windows: a compile check
# TESMAR_BUILD names the build folder (default build): every build product, the
# cross-built libpng and the Wine prefix go there. TESMAR_TREES limits the trees.
# TESMAR_TESTS=OFF leaves the tests and benchmarks out of every tree; with
# TESMAR_TREES=native as well, only the plug-ins' packages are installed
# (tools/setup.sh --native).
# With TESMAR_PROGRESS_FD set, each stage is reported on it (tools/stages.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export TESMAR_BUILD=$(realpath -m "${TESMAR_BUILD:-build}")
build=$TESMAR_BUILD
trees=${TESMAR_TREES:-native win32 win64}
tests=${TESMAR_TESTS:-ON}
tests=${tests^^}
source tools/stages.sh

if [ "$trees" = native ] && [ "$tests" = OFF ]; then
  stage "setting up (packages for the Linux plug-ins)"
  tools/setup.sh --native
else
  stage "setting up (packages, 32-bit Wine)"
  tools/setup.sh
fi
for tree in $trees; do
  case $tree in
    native) toolchain=(); stage "building the native tree" ;;
    win32) arch=i686; stage "building the 32-bit tree" ;;
    win64) arch=x86_64; stage "building the 64-bit tree" ;;
    *) echo "build.sh: unknown tree '$tree'" >&2; exit 2 ;;
  esac
  if [ "$tree" != native ]; then
    tools/build-libpng-windows.sh $arch
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" -DTESMAR_DEPS="$build/deps")
  fi
  grep -qsx "TESMAR_TESTS:BOOL=$tests" "$build/$tree/CMakeCache.txt" ||
    cmake -S . -B "$build/$tree" "${toolchain[@]}" -DTESMAR_TESTS="$tests" >/dev/null
  cmake --build "$build/$tree" -j2
done
stage_done
