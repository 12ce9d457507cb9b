#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine with the project's prefix. Without a
# display it first starts a virtual one with a window manager, since windows
# cannot be created without a display, and every Wine process of the run (the
# prefix's first boot included) must see that same display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  source "$here/tools/desktop/virtual_desktop.sh"
  start_virtual_desktop
  trap stop_virtual_desktop EXIT
fi
build=$(cd "$here" && realpath -m "${TESMAR_BUILD:-build}")
export WINEPREFIX=${WINEPREFIX:-$build/wine}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINELOADER=/usr/lib/wine/wine
# The 64-bit server serves 32-bit Wine as well, and runs at native speed.
export WINESERVER=/usr/lib/wine/wineserver64
# Under qemu-user (tools/emulation/setup_i386.sh) 32-bit Wine needs the fault numbers
# filled in; $LIB is the loader's own token, so 64-bit processes load an empty twin.
if grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
  export LD_PRELOAD="$build/emulation/\$LIB/libtrapno.so${LD_PRELOAD:+:$LD_PRELOAD}"
  # Named in dsp_host validate's figures, whose memory readings then include it.
  TESMAR_EMULATOR=$(qemu-i386 --version | head -1)
  export TESMAR_EMULATOR
fi
# Wine's helper processes outlive the program for a moment; waiting for them
# keeps one run's desktop from lingering into the next run's display.
settle() { timeout 120 "$WINESERVER" -w 2>/dev/null || "$WINESERVER" -k 2>/dev/null || true; }
# A prefix left from the days of 64-bit test runs cannot serve 32-bit Wine: start afresh.
if [ -f "$WINEPREFIX/system.reg" ] && ! grep -qx '#arch=win32' "$WINEPREFIX/system.reg"; then
  rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  settle
fi
status=0
"$WINELOADER" "$@" || status=$?
# A program run beside another of the same run (a screen reader beside the host)
# must not wait for, nor end, the other.
[ -n "${TESMAR_WINE_ALONGSIDE:-}" ] || settle
exit $status
