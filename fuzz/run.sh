#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer with the address and undefined-behaviour
# sanitizers) as CMake targets of the tree $TESMAR_BUILD/native-fuzz and runs
# each for a bounded time, then prints its executions and findings.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
# Corpora persist in $TESMAR_BUILD/fuzz/corpus; findings land in
# $TESMAR_BUILD/fuzz/findings. Exits non-zero when any target found a fault.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(png_decode blit)
out=${TESMAR_BUILD:-build}/fuzz
mkdir -p "$out"

# Seeds for the decoder: the skin images, plus a few other colour types and
# layouts drawn with ImageMagick when it is there.
seed_png() {
  local seeds=$out/seeds/png_decode
  mkdir -p "$seeds"
  cp resources/*.png "$seeds/"
  if command -v convert >/dev/null; then
    convert -size 12x7 gradient:red-blue -depth 16 "PNG48:$seeds/rgb16.png"
    convert -size 9x9 gradient:white-black -interlace PNG -depth 8 "PNG24:$seeds/interlaced.png"
    convert -size 16x5 xc:gray50 -fill white -draw 'point 3,3' -colors 4 "PNG8:$seeds/palette.png"
    convert -size 8x8 pattern:checkerboard -monochrome -depth 1 "$seeds/grey1.png"
    convert -size 6x6 xc:none -fill '#80402080' -draw 'rectangle 1,1 4,4' "PNG32:$seeds/rgba.png"
    convert -size 5x5 gradient:black-white -colorspace Gray -alpha on -channel A -evaluate set 50% \
      "$seeds/grey_alpha.png"
  fi
}

# The targets are CMake targets of a clang tree of their own; the decoder's
# libpng is built there from Debian's source package, fetched once.
libpng_source() {
  local sources=$out/../deps/src
  mkdir -p "$sources"
  if ! ls -d "$sources"/libpng1.6-*/ >/dev/null 2>&1; then
    (cd "$sources" && apt-get source -q libpng1.6 >/dev/null)
  fi
  realpath "$(ls -d "$sources"/libpng1.6-*/ | head -1)"
}
tree=${TESMAR_BUILD:-build}/native-fuzz
cmake -S . -B "$tree" -DTESMAR_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESMAR_FUZZ_LIBPNG_SOURCE="$(libpng_source)" >/dev/null
cmake --build "$tree" -j2 --target "${targets[@]/%/_fuzzer}" >/dev/null 2>&1 ||
  { cmake --build "$tree" -j1 --target "${targets[@]/%/_fuzzer}"; exit 1; }

status=0
for target in "${targets[@]}"; do
  binary=$tree/bin/${target}_fuzzer
  corpus=$out/corpus/$target
  findings=$out/findings/$target
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
  dirs=("$corpus")
  if [ "$target" = png_decode ]; then
    seed_png
    dirs+=("$out/seeds/png_decode")
    options+=(-dict=fuzz/png.dict -max_len="${FUZZ_PNG_MAX_LEN:-4096}")
  fi
  before=$(ls "$findings" | wc -l)
  log=$out/$target.log
  set +e
  "$binary" "${options[@]}" "${dirs[@]}" >"$log" 2>&1
  code=$?
  set -e
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  new=$(( $(ls "$findings" | wc -l) - before ))
  echo "$target: ${executions:-?} executions in ${seconds} s (${rate:-?}/s), corpus $(ls "$corpus" | wc -l) inputs, findings $new, exit $code"
  if [ "$code" -ne 0 ] || [ "$new" -ne 0 ]; then
    status=1
    echo "  see $log and $findings" >&2
  fi
done
exit $status
