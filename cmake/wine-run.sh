#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's prefix; starts a virtual
# X server when none is set, since windows cannot be created without one.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINELOADER=/usr/lib/wine/wine64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
exec "$WINELOADER" "$@"
