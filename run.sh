#!/usr/bin/env bash
# Builds what is needed, then runs audio through the plug-in the way the player would:
#   ./run.sh [IN.wav OUT.wav]
# IN defaults to the synthesised demo clip, OUT to out/demo-processed.wav.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
build=${TESMAR_BUILD:-build}

if [ $# -ne 0 ] && [ $# -ne 2 ]; then
  echo "usage: ./run.sh [IN.wav OUT.wav]" >&2
  exit 2
fi
in=$(realpath -m "${1:-$build/native/demo.wav}")
out=$(realpath -m "${2:-out/demo-processed.wav}")

# native: the demo clip; win64: what runs here under Wine; win32: the shipped DLL.
TESMAR_BUILD=$build TESMAR_TREES="native win64 win32" tools/build.sh >"$build/run-build.log" 2>&1 || {
  tail -30 "$build/run-build.log" >&2
  echo "run.sh: the build failed; the full log is $build/run-build.log" >&2
  exit 1
}
mkdir -p "$(dirname "$out")"

# Wine reaches the Linux file system through drive Z:.
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
# 32-bit Wine cannot run on this machine: the 64-bit build of the same sources plays the demo.
"$root/cmake/wine-run.sh" "$root/$build/win64/bin/dsp_host.exe" process "$(winpath "$in")" "$(winpath "$out")"

echo "Processed file: $out"
echo "Plug-in for the player (32-bit): $root/$build/win32/bin/dsp_tesmar.dll"
