#!/usr/bin/env bash
# Installs what the two builds and their tests need on a Debian machine; idempotent.
set -euo pipefail

packages=(cmake make g++ clang pkg-config
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine64 xvfb xauth xdotool imagemagick icoutils
  libpng-dev zlib1g-dev googletest libgtest-dev libbenchmark-dev libsndfile1-dev
  valgrind fonts-dejavu-core python3-pil nsis p7zip-full dpkg-dev
  sox gnuplot-nox libclang-rt-14-dev)

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
src_list=/etc/apt/sources.list.d/tesmar-deb-src.sources
need_src=0
[ -f "$src_list" ] || need_src=1
[ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ] && exit 0

if [ $need_src -eq 1 ]; then
  # libpng for the Windows build is compiled from Debian's own source package.
  sudo_ tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi
sudo_ apt-get update -q || true
if [ ${#missing[@]} -gt 0 ]; then
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
