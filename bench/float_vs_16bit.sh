#!/usr/bin/env bash
# How often the float path's output (with --clip: the DLL's arithmetic) x 32768
# does not truncate to the 16-bit path's sample, on a minute of the demo music
# with EBS off and on: only where the float's own rounding carries a value onto
# the next whole number.
#   bench/float_vs_16bit.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/native}/bin
for tool in "$bin/tesmar-render" "$bin/demo_clip"; do
  [ -x "$tool" ] || { echo "float_vs_16bit: $tool is missing (build the native tree)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/demo_clip" "$work/clip.wav" --frames $((60 * 44100))
for ebs in off on; do
  "$bin/tesmar-render" "$work/clip.wav" "$work/16.wav" --ebs $ebs
  "$bin/tesmar-render" "$work/clip.wav" "$work/float.wav" --ebs $ebs --float --clip
  echo "EBS $ebs: $(python3 "$root/tests/linux/wav_samples.py" truncates "$work/float.wav" "$work/16.wav")"
done
