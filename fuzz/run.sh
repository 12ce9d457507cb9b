#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer with the address and undefined-behaviour
# sanitizers) as CMake targets of the tree $TESMAR_BUILD/native-fuzz and runs
# each for a bounded time (or, with FUZZ_RUNS set, that many executions), then
# prints its executions and findings.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
# Targets: png_decode, blit (the skin's decoder and blitter), wav_reader and
# settings_reader (tesmar-render's readers of the files users hand it).
# Corpora persist in $TESMAR_BUILD/fuzz/corpus; findings land in
# $TESMAR_BUILD/fuzz/findings. Exits non-zero when any target found a fault.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(png_decode blit wav_reader settings_reader)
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

# Seeds for the readers: small WAV files of every sample format the reader
# takes (drawn with SoX when it is there), and settings files as the player
# writes them, with a few of the shapes users hand over.
seed_wav() {
  local seeds=$out/seeds/wav_reader
  mkdir -p "$seeds"
  if command -v sox >/dev/null; then
    local form
    for form in "-b 16 -e signed-integer -c 2" "-b 8 -e unsigned-integer -c 1" "-b 24 -e signed-integer -c 2" \
      "-b 32 -e signed-integer -c 3" "-b 32 -e floating-point -c 2"; do
      # shellcheck disable=SC2086
      sox -n -r 8000 $form "$seeds/$(tr -d ' -' <<<"$form").wav" synth 0.002 sine 440 2>/dev/null
    done
  fi
}
seed_settings() {
  local seeds=$out/seeds/settings_reader
  mkdir -p "$seeds"
  printf '[dsp_tesmar]\r\nbass_freq=83\r\nbass=25\r\ntreb_freq=0\r\ntreb=47\r\npreamp=70\r\nvbass_freq=17\r\nvbass_gain=47\r\nvbass_enable=1\r\nx=120\r\ny=80\r\ngui=1\r\n' \
    >"$seeds/player.ini"
  printf '; comment\n[Other]\nkey=1\n[DSP_TESMAR]\n bass = 0x40 \ntreb=-3\npreamp=\n' >"$seeds/mixed.ini"
  printf '\xff\xfe[\x00d\x00s\x00p\x00_\x00t\x00e\x00s\x00m\x00a\x00r\x00]\x00\n\x00' >"$seeds/utf16.ini"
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

# Crashes, leaks, timeouts and memory blow-ups found. A "slow unit" is an input
# that took long once, which on a busy machine (or at a low priority) is the
# scheduler as often as the code: it is kept for a look and its time printed,
# and a real hang still ends the run as a timeout.
faults() { ls "$1" | grep -vc '^slow-unit-' || true; }

status=0
for target in "${targets[@]}"; do
  binary=$tree/bin/${target}_fuzzer
  corpus=$out/corpus/$target
  findings=$out/findings/$target
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/")
  dirs=("$corpus")
  case $target in
    png_decode)
      seed_png
      dirs+=("$out/seeds/png_decode")
      options+=(-dict=fuzz/png.dict -max_len="${FUZZ_PNG_MAX_LEN:-4096}") ;;
    wav_reader)
      seed_wav
      dirs+=("$out/seeds/wav_reader")
      options+=(-dict=fuzz/wav.dict -max_len=4096)
      # libsndfile allocates its large state anew for every file; a small
      # quarantine of freed memory keeps that from taking most of the time.
      export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16} ;;
    settings_reader)
      seed_settings
      dirs+=("$out/seeds/settings_reader")
      options+=(-dict=fuzz/settings.dict -max_len=2048) ;;
  esac
  [ -z "${FUZZ_RUNS:-}" ] || options+=(-runs="$FUZZ_RUNS" -max_total_time=0)
  before=$(faults "$findings")
  log=$out/$target.log
  started=$SECONDS
  set +e
  "$binary" "${options[@]}" "${dirs[@]}" >"$log" 2>&1
  code=$?
  set -e
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  new=$(( $(faults "$findings") - before ))
  slow=$(sed -n 's/^stat::slowest_unit_time_sec: *//p' "$log" | tail -1)
  echo "$target: ${executions:-?} executions in $((SECONDS - started)) s (${rate:-?}/s), corpus $(ls "$corpus" | wc -l) inputs, findings $new, slowest input ${slow:-?} s, exit $code"
  if [ "$code" -ne 0 ] || [ "$new" -ne 0 ]; then
    status=1
    echo "  see $log and $findings" >&2
  fi
done
exit $status
