#!/usr/bin/env bash
# How far the shipped 32-bit DLL, run by dsp_host process under Wine, is from the
# native tesmar-render on a minute of the demo music, with EBS off and on (the
# oscillator's cosine is the processor's own, so both should be identical).
#   bench/host_vs_render.sh [BUILD_DIR]   (default build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
native=$build/native/bin
host=$build/win32/bin/dsp_host.exe
for tool in "$native/tesmar-render" "$native/demo_clip" "$host"; do
  [ -e "$tool" ] || { echo "host_vs_render: $tool is missing (tools/build.sh)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

"$native/demo_clip" "$work/clip.wav" --frames $((60 * 44100))
mkdir "$work/plugin"
cp "$build/win32/bin/dsp_tesmar.dll" "$work/plugin/"
for ebs in 0 1; do
  printf '[dsp_tesmar]\r\nvbass_enable=%d\r\nvbass_gain=80\r\nvbass_freq=40\r\nbass=60\r\ntreb=70\r\n' $ebs \
    >"$work/settings.ini"
  cp "$work/settings.ini" "$work/plugin/plugin.ini"
  TESMAR_BUILD=$build "$root/cmake/wine-run.sh" "$host" process "$(winpath "$work/clip.wav")" \
    "$(winpath "$work/host.wav")" --plugin "$(winpath "$work/plugin/dsp_tesmar.dll")" >/dev/null
  "$native/tesmar-render" "$work/clip.wav" "$work/render.wav" --settings "$work/settings.ini" \
    --ebs "$([ $ebs = 1 ] && echo on || echo off)" >/dev/null
  echo "EBS $([ $ebs = 1 ] && echo on || echo off): $(python3 "$root/tools/wav_difference.py" "$work/host.wav" "$work/render.wav" --max-lsb 99)"
done
