#!/usr/bin/env bash
# Runs one of the Wine benchmarks' programs on the shipped 32-bit DLL, both
# copied into a scratch folder of their own (the plug-in's settings file, and
# any file the benchmark makes beside it, stay there):
#   bench/wine_bench_run.sh PROGRAM.exe BIN_DIR [ARGS...]
# The program gets the DLL's Windows path, then ARGS. Without DISPLAY,
# wine-run.sh starts a virtual desktop with a window manager (without one,
# hiding a window costs Wine's X11 driver about 2 s).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$1
bin=$(cd "$2" && pwd)
shift 2
for file in "$bin/dsp_tesmar.dll" "$bin/$program"; do
  [ -f "$file" ] || { echo "${program%.exe}: $file is missing (build the win32 tree)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin/dsp_tesmar.dll" "$bin/$program" "$work/"
"$root/cmake/wine-run.sh" "$work/$program" "Z:${work//\//\\}\\dsp_tesmar.dll" "$@"
