#!/usr/bin/env bash
# The plug-in's start-up under Wine: median time from LoadLibrary to the
# return of init (eleven PNG decodes, both windows created) and of one full
# paint of the main window, over many load/init/quit/unload cycles in one
# process: the shipped 32-bit DLL under 32-bit Wine.
#   bench/wine_init.sh [BIN_DIR] [RUNS]   (default build/win32/bin, 50 runs)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$(cd "${1:-$root/build/win32/bin}" && pwd)
runs=${2:-50}
for file in "$bin/dsp_tesmar.dll" "$bin/init_timer.exe"; do
  [ -f "$file" ] || { echo "wine_init: $file is missing (build the win32 tree)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of its own, so the settings file the plug-in writes stays private.
# Without DISPLAY, wine-run.sh starts a virtual desktop with a window manager
# (without one, hiding a window costs Wine's X11 driver about 2 s at every quit).
cp "$bin/dsp_tesmar.dll" "$bin/init_timer.exe" "$work/"
"$root/cmake/wine-run.sh" "$work/init_timer.exe" "Z:${work//\//\\}\\dsp_tesmar.dll" "$runs"
