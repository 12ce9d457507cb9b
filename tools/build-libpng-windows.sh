#!/usr/bin/env bash
# Builds libpng as a static library for the Windows target from Debian's own
# source package and installs it under $TESMAR_BUILD/deps/ARCH (kept between runs).
# Usage: build-libpng-windows.sh i686|x86_64
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arch=${1:-i686}
deps=$(cd "$root" && realpath -m "${TESMAR_BUILD:-build}")/deps
prefix=$deps/$arch
[ -f "$prefix/lib/libpng.a" ] && exit 0

mkdir -p "$deps/src"
cd "$deps/src"
if ! ls -d libpng1.6-*/ >/dev/null 2>&1; then
  apt-get source -q libpng1.6
fi
src=$(ls -d "$deps"/src/libpng1.6-*/ | head -1)
rm -rf "$deps/libpng-build-$arch"
cmake -S "$src" -B "$deps/libpng-build-$arch" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="-O2 -msse2" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DTESMAR_DEPS="$deps" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
  -DZLIB_LIBRARY=/usr/$arch-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$arch-w64-mingw32/include \
  >/dev/null
cmake --build "$deps/libpng-build-$arch" -j2 >/dev/null
cmake --install "$deps/libpng-build-$arch" >/dev/null
[ -f "$prefix/lib/libpng.a" ] || ln -sf "$(ls "$prefix"/lib/libpng16*.a | head -1)" "$prefix/lib/libpng.a"
