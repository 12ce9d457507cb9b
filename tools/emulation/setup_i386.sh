#!/usr/bin/env bash
# Makes 32-bit Linux programs (32-bit Wine among them) run on this machine.
#   --probe     exit 0 when they run: natively, or through a registration made before
#   --register  have binfmt_misc start every i386 program under qemu-i386, and build
#               the preload library that 32-bit Wine needs under qemu-user
# The registration does not survive a reboot, so the setup checks it on every run.
# TESMAR_EMULATE_I386=1 makes --probe fail on a machine that runs 32-bit code, to try
# the emulated path there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out=$(cd "$root" && realpath -m "${TESMAR_BUILD:-build}")/emulation
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/qemu-i386
sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

build_probe() {
  mkdir -p "$out"
  [ -x "$out/probe32" ] || echo 'int main(void) { return 0; }' | gcc -m32 -x c - -o "$out/probe32"
}

# The same path must load in the 64-bit processes Wine starts (the wineserver,
# qemu itself): the loader's $LIB picks the 32-bit library or an empty twin.
build_preload() {
  for lib in i386-linux-gnu:-m32 x86_64-linux-gnu:-m64; do
    [ -f "$out/lib/${lib%%:*}/libtrapno.so" ] && continue
    mkdir -p "$out/lib/${lib%%:*}"
    gcc "${lib#*:}" -O2 -shared -fPIC "$root/tools/emulation/trapno_preload.c" \
      -o "$out/lib/${lib%%:*}/libtrapno.so" -ldl
  done
}

case ${1:-} in
  --probe)
    build_probe
    # Registered already (by an earlier run, or for another build folder): this
    # folder needs its own preload library all the same.
    if [ -f "$entry" ] && grep -qx enabled "$entry"; then build_preload; exit 0; fi
    [ "${TESMAR_EMULATE_I386:-0}" = 1 ] && exit 1
    "$out/probe32" 2>/dev/null
    ;;
  --register)
    # qemu-user's own registration line, with the flags that matter here:
    # F opens the emulator now (it works in any mount namespace later), P keeps argv[0].
    line=$(sed 's/:[A-Z]*$/:FP/' /usr/share/qemu/binfmt.d/qemu-i386.conf)
    [ -f "$binfmt/register" ] || sudo_ mount -t binfmt_misc binfmt_misc "$binfmt"
    [ -f "$entry" ] && echo -1 | sudo_ tee "$entry" >/dev/null
    echo "$line" | sudo_ tee "$binfmt/register" >/dev/null
    build_preload
    build_probe
    "$out/probe32" || { echo "setup_i386.sh: 32-bit programs still do not run" >&2; exit 1; }
    echo "32-bit programs run under $(qemu-i386 --version | head -1)"
    ;;
  *) echo "usage: setup_i386.sh --probe|--register" >&2; exit 2 ;;
esac
