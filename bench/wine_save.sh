#!/usr/bin/env bash
# The window's longest answer while its settings are saved into a large shared
# per-user plugin.ini, and quit's time right after a change: the shipped 32-bit
# DLL under 32-bit Wine (bench/save_latency.cpp says what is timed).
#   bench/wine_save.sh [BIN_DIR] [MIB]   (default build/win32/bin, 8 MiB)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$(cd "${1:-$root/build/win32/bin}" && pwd)
mib=${2:-8}
for file in "$bin/dsp_tesmar.dll" "$bin/save_latency.exe"; do
  [ -f "$file" ] || { echo "wine_save: $file is missing (build the win32 tree)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of its own: the plug-in's folder and the per-user file both live here.
# Without DISPLAY, wine-run.sh starts a virtual desktop with a window manager
# (without one, hiding a window costs Wine's X11 driver about 2 s).
cp "$bin/dsp_tesmar.dll" "$bin/save_latency.exe" "$work/"
"$root/cmake/wine-run.sh" "$work/save_latency.exe" "Z:${work//\//\\}\\dsp_tesmar.dll" "$mib"
