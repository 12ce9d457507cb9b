#!/usr/bin/env bash
# Installs what the builds and their tests need on a Debian machine, and makes
# 32-bit Windows programs runnable under Wine; idempotent, cheap when all is there.
#   tools/setup.sh            everything: the three trees, Wine, every test
#   tools/setup.sh --native   the Linux plug-ins (LV2 bundle with its X11 UI, LADSPA
#                             library), tesmar-render and their Debian package alone,
#                             for a native tree configured with -DTESMAR_TESTS=OFF: no
#                             i386 architecture, no apt source added, no emulation
# docs/building.md says what each changes on the machine and how to undo it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case ${1:-} in
  "") only_native=0 ;;
  --native) only_native=1 ;;
  *) echo "usage: tools/setup.sh [--native]" >&2; exit 2 ;;
esac

# What the plug-ins and tesmar-render are built with (the compilers, each
# find_package and pkg_check_modules of a tree without tests), and what CPack
# makes the .deb with (dpkg-shlibdeps, file).
native_packages=(cmake make gcc g++ pkg-config libpng-dev zlib1g-dev lv2-dev ladspa-sdk
  libx11-dev libxext-dev libsndfile1-dev dpkg-dev file)
# The Windows trees, Wine, the tests, the benchmarks and the sanitizers.
full_packages=(clang gcc-multilib
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine32:i386 wine64 xvfb xauth openbox xdotool imagemagick icoutils
  googletest libgtest-dev libbenchmark-dev
  valgrind fonts-dejavu-core python3-pil nsis p7zip-full
  sox gnuplot-nox libclang-rt-14-dev
  lilv-utils sordi ffmpeg mpv pipewire-bin lintian clang-22 libclang-rt-22-dev
  liblilv-dev libxtst-dev jalv pipewire-jack x11-utils)
packages=("${native_packages[@]}")
[ $only_native -eq 1 ] || packages+=("${full_packages[@]}")

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Extra apt entries follow whatever mirror the machine's own sources use.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
add_source() {  # file, types, suites
  [ -f "$1" ] && return 1
  local mirror
  mirror=$(apt-get indextargets --format '$(REPO_URI)' "Release: $codename" 'Identifier: Packages' | head -1)
  [ -n "$mirror" ] || { echo "setup.sh: no apt source for $codename found" >&2; exit 1; }
  printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$2" "$mirror" "$3" | sudo_ tee "$1" >/dev/null
}

update=0
if [ $only_native -eq 0 ]; then
  # libpng for the Windows builds is compiled from Debian's own source package.
  add_source /etc/apt/sources.list.d/tesmar-deb-src.sources deb-src "$codename $codename-updates" && update=1
  # The shipped DLL is 32-bit: Wine's 32-bit half comes from the i386 architecture.
  dpkg --print-foreign-architectures | grep -qx i386 || { sudo_ dpkg --add-architecture i386; update=1; }
fi

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ] || [ $update -eq 1 ]; then
  sudo_ apt-get update -q || true
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ $only_native -eq 1 ] && exit 0

# 32-bit programs: native where the kernel runs them, else under qemu-user 8.1 or
# newer (older ones cannot run Wine), which the backports suite has.
if ! "$root/tools/emulation/setup_i386.sh" --probe; then
  if ! installed qemu-user || ! qemu-i386 --version | grep -Eq 'version (8\.[1-9]|9\.|[1-9][0-9])'; then
    add_source /etc/apt/sources.list.d/tesmar-backports.sources deb "$codename-backports" || true
    sudo_ apt-get update -q || true
    sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      -t "$codename-backports" qemu-user
  fi
  "$root/tools/emulation/setup_i386.sh" --register
fi
