#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer with the address and undefined-behaviour
# sanitizers) and runs each for a bounded time, then prints its executions and
# findings. Usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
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
mkdir -p "$out/bin"

flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
  -fno-sanitize-recover=all -I"$root")
sources_png_decode=(fuzz/png_decode_fuzzer.cpp surfaces/png_decode.cpp surfaces/lice_mem_bitmap.cpp)
sources_blit=(fuzz/blit_fuzzer.cpp surfaces/blit.cpp)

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

# libpng itself is compiled with the same instrumentation, from Debian's source
# package (the one the Windows build uses), so the fuzzer sees which of its
# paths an input reaches and the sanitizers check them too.
libpng_flags=()
instrumented_libpng() {
  local lib=$out/libpng/libpng_fuzz.a src
  if [ ! -f "$lib" ]; then
    local sources=$out/../deps/src
    mkdir -p "$sources" "$out/libpng"
    if ! ls -d "$sources"/libpng1.6-*/ >/dev/null 2>&1; then
      (cd "$sources" && apt-get source -q libpng1.6 >/dev/null)
    fi
    src=$(ls -d "$sources"/libpng1.6-*/ | head -1)
    cp "$src/scripts/pnglibconf.h.prebuilt" "$out/libpng/pnglibconf.h"
    cp "$src"/png.h "$src"/pngconf.h "$out/libpng/"
    for c in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
      pngwio pngwrite pngwtran pngwutil; do
      clang -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined \
        -fno-sanitize-recover=all -I"$out/libpng" -c "$src/$c.c" -o "$out/libpng/$c.o"
    done
    ar rcs "$lib" "$out"/libpng/*.o
  fi
  libpng_flags=(-I"$out/libpng" "$lib")
}

status=0
for target in "${targets[@]}"; do
  sources_var="sources_${target}[@]"
  binary=$out/bin/${target}_fuzzer
  libpng_flags=(-lpng)
  [ "$target" = png_decode ] && instrumented_libpng
  clang++ "${flags[@]}" "${!sources_var}" "${libpng_flags[@]}" -lz -o "$binary"
  corpus=$out/corpus/$target
  findings=$out/findings/$target
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
  dirs=("$corpus")
  if [ "$target" = png_decode ]; then
    seed_png
    dirs+=("$out/seeds/png_decode")
    # libpng's warnings would flood the log; the sanitizers still report.
    options+=(-dict=fuzz/png.dict -close_fd_mask=2 -max_len="${FUZZ_PNG_MAX_LEN:-4096}")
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
