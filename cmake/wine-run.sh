#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's prefix. Without a
# display it first starts a virtual X server, since windows cannot be created
# without one, and every Wine process of the run (the prefix's first boot
# included) must see that same display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export WINEPREFIX=${WINEPREFIX:-$here/build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINELOADER=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
# Wine's helper processes outlive the program for a moment; waiting for them
# keeps one run's desktop from lingering into the next run's display.
settle() { timeout 60 "$wineserver" -w 2>/dev/null || "$wineserver" -k 2>/dev/null || true; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  settle
fi
status=0
"$WINELOADER" "$@" || status=$?
settle
exit $status
