#!/usr/bin/env bash
# dsp_host process end to end with the real DLL under Wine:
#   - 16-bit stereo output is bit-identical to the native renderer's (EBS off and on), and
#     the same whatever the block size;
#   - formats the plug-in does not process come back byte for byte;
#   - bad usage and bad input exit 2, an unusable plug-in exits 1, and neither
#     leaves an output file behind;
#   - an OUT that is the input, however spelt, is refused and the input kept.
# Usage: host_process.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.sh" "$@"
# One virtual display for every Wine start below.
use_desktop
host() { wine_run "$bin/dsp_host.exe" "$@" 2>"$work/stderr"; }
# Runs in which nobody moves a slider store back exactly the values they read.
value_of() { sed -n "s/^$2=\([-0-9]*\)\r\{0,1\}$/\1/p" "$1"; }
check_unchanged() {  # SETTINGS_COPIED_IN WHICH_RUNS
  local key changed=
  for key in $(sed -n 's/^\([a-z_]*\)=.*/\1/p' "$1"); do
    [ "$(value_of "$work/plugin/plugin.ini" $key)" = "$(value_of "$1" $key)" ] || changed="$changed $key"
  done
  [ -z "$changed" ] && pass "$2 leave the stored values as they were" || fail "$2 changed the stored$changed"
}

clip="$native_bin/demo_clip"
require "$clip" "$bin/dsp_host.exe" "$bin/dsp_tesmar.dll"

# The plug-in in a folder of its own, so its settings file is private to this test.
mkdir "$work/plugin"
cp "$bin/dsp_tesmar.dll" "$work/plugin/"
# EBS off (its cosine may differ in the last bit between C libraries); the other
# sliders away from their defaults, so both sides must really apply the file.
printf '[dsp_tesmar]\r\nvbass_enable=0\r\nbass=60\r\ntreb=80\r\nbass_freq=50\r\ntreb_freq=30\r\npreamp=55\r\n' \
  >"$work/settings.ini"
# Copied once: every run reads it and, at quit, writes the same values back.
cp "$work/settings.ini" "$work/plugin/plugin.ini"
plugin=$(winpath "$work/plugin/dsp_tesmar.dll")

# 3 s plus a few frames, so the last block is a short one.
"$clip" "$work/stereo.wav" --frames 132301
in=$(winpath "$work/stereo.wav")

# --- processing ------------------------------------------------------------------
if host process "$in" "$(winpath "$work/out576.wav")" --plugin "$plugin"; then
  pass "process with the default block size"
else
  fail "process exited $?: $(cat "$work/stderr")"
fi
host process "$in" "$(winpath "$work/out331.wav")" --plugin "$plugin" --block-frames 331
if cmp -s "$work/out576.wav" "$work/out331.wav"; then
  pass "blocks of 331 frames give the same output as blocks of 576"
else
  fail "block size changes the output"
fi
if cmp -s "$work/stereo.wav" "$work/out576.wav"; then fail "16-bit stereo came back unprocessed"; fi
check_unchanged "$work/settings.ini" "two runs"

render="$native_bin/tesmar-render"
if [ ! -x "$render" ]; then
  fail "$render is missing (build the native tree)"
elif ! "$render" "$work/stereo.wav" "$work/rendered.wav" --settings "$work/settings.ini" --ebs off; then
  fail "tesmar-render failed on the same input"
elif cmp -s "$work/rendered.wav" "$work/out576.wav"; then
  pass "output is bit-identical to tesmar-render's with the same settings"
else
  fail "output differs from tesmar-render's: $(cmp "$work/rendered.wav" "$work/out576.wav" | head -1)"
fi

# EBS on: the oscillator's cosine is the processor's own polynomial, not a C
# library's, so the 32-bit DLL and the native renderer agree bit for bit here too.
printf '[dsp_tesmar]\r\nvbass_enable=1\r\nvbass_gain=80\r\nvbass_freq=40\r\nbass=60\r\n' >"$work/ebs.ini"
cp "$work/ebs.ini" "$work/plugin/plugin.ini"
if wine_run "$bin/dsp_host.exe" process "$in" "$(winpath "$work/ebs-host.wav")" \
    --plugin "$plugin" 2>"$work/stderr" &&
  "$render" "$work/stereo.wav" "$work/ebs-rendered.wav" --settings "$work/ebs.ini" --ebs on &&
  difference=$(python3 "$root/tools/wav_difference.py" "$work/ebs-host.wav" "$work/ebs-rendered.wav" --max-lsb 0); then
  pass "EBS on: the same as tesmar-render's output: $difference"
else
  fail "EBS on: ${difference:-a run failed: $(cat "$work/stderr")}"
fi

# --- formats that pass through untouched -------------------------------------------
for format in "8 1" "8 2" "24 2" "16 1" "16 6" "32 2"; do
  set -- $format
  name="pcm${1}x$2.wav"
  "$clip" "$work/$name" --bits "$1" --channels "$2" --frames 4001
  host process "$(winpath "$work/$name")" "$(winpath "$work/back-$name")" --plugin "$plugin" --block-frames 500
  if cmp -s "$work/$name" "$work/back-$name"; then
    pass "$1-bit $2-channel file comes back byte for byte"
  else
    fail "$1-bit $2-channel file changed"
  fi
done

check_unchanged "$work/ebs.ini" "the EBS run and 6 format runs"

# --- failures --------------------------------------------------------------------
printf 'just some text, not audio\n' >"$work/text.wav"
printf 'RIFF\x04\x00\x00\x00AVI ' >"$work/avi.wav"
cp "$work/stereo.wav" "$work/float.wav"
printf '\x03\x00' | dd of="$work/float.wav" bs=1 seek=20 conv=notrunc status=none
head -c 20000 "$work/stereo.wav" >"$work/truncated.wav"
mkdir "$work/existing-dir"

# expect CODE WHAT OUT ARGS...: the exit code, one line on stderr, and no output file.
expect() {
  local code=$1 what=$2 out=$3
  shift 3
  host "$@"
  local got=$?
  local lines
  lines=$(grep -c . "$work/stderr")
  if [ "$got" -ne "$code" ]; then
    fail "$what: exit $got, expected $code ($(head -1 "$work/stderr"))"
  elif [ "$lines" -lt 1 ]; then
    fail "$what: nothing said on stderr"
  elif [ -n "$out" ] && { [ -f "$out" ] || [ -e "$out.partial" ]; }; then
    fail "$what: an output file was left behind"
  else
    pass "$what: exit $code, $(head -1 "$work/stderr")"
  fi
}
o="$work/never.wav"
wo=$(winpath "$o")
expect 2 "missing input" "$o" process "$(winpath "$work/nothere.wav")" "$wo" --plugin "$plugin"
expect 2 "not RIFF" "$o" process "$(winpath "$work/text.wav")" "$wo" --plugin "$plugin"
expect 2 "RIFF but not WAVE" "$o" process "$(winpath "$work/avi.wav")" "$wo" --plugin "$plugin"
expect 2 "not PCM" "$o" process "$(winpath "$work/float.wav")" "$wo" --plugin "$plugin"
expect 2 "truncated data chunk" "$o" process "$(winpath "$work/truncated.wav")" "$wo" --plugin "$plugin"
expect 2 "output folder missing" "$work/no/such/dir/x.wav" process "$in" "$(winpath "$work/no/such/dir/x.wav")" --plugin "$plugin"
expect 2 "output is a folder" "" process "$in" "$(winpath "$work/existing-dir")" --plugin "$plugin"
[ -e "$work/existing-dir.partial" ] && fail "output is a folder: temporary file left behind"
expect 2 "no arguments" "" process
expect 2 "zero block size" "$o" process "$in" "$wo" --block-frames 0 --plugin "$plugin"
expect 2 "unknown command" "" mix "$in" "$wo"
expect 1 "missing DLL" "$o" process "$in" "$wo" --plugin "$(winpath "$work/none/dsp_tesmar.dll")"
expect 1 "DLL without the export" "$o" process "$in" "$wo" --plugin version.dll
expect 1 "not a DLL" "$o" process "$in" "$wo" --plugin "$(winpath "$work/text.wav")"

# --- an output that is the input ----------------------------------------------------
# Each spelling of the input as OUT (run from $work, so relative names count) is
# refused with exit 2 and leaves the input as it was; so is an OUT whose
# temporary name is the input. An existing file that is not the input is
# replaced as usual.
mkdir "$work/sub"
cp "$work/stereo.wav" "$work/Same.wav"
cp "$work/stereo.wav" "$work/x.wav.partial"
ln "$work/Same.wav" "$work/hardlink.wav"
ln -s "$work/Same.wav" "$work/symlink.wav"
same=$(winpath "$work/Same.wav")
while read -r what same_in same_out; do
  (cd "$work" && host process "$same_in" "$same_out" --plugin "$plugin")
  got=$?
  input="$work/${same_in##*[\\/]}"
  if [ $got -ne 2 ] || ! grep -q 'is the input file' "$work/stderr"; then
    fail "OUT is IN ($what): exit $got, $(head -1 "$work/stderr")"
  elif ! cmp -s "$input" "$work/stereo.wav" || [ "$(cd "$work" && echo *.partial)" != x.wav.partial ] ||
       [ -e "$work/x.wav" ]; then
    fail "OUT is IN ($what): the input changed or a file was left behind"
  else
    pass "OUT is IN ($what): exit 2, $(head -1 "$work/stderr")"
  fi
done <<EOF_CASES
same-name Same.wav Same.wav
letter-case,absolute Same.wav $(winpath "$work/SAME.WAV")
slashes,dot-dot $same Z:$work/sub/../Same.wav
hard-link $same hardlink.wav
symbolic-link $same symlink.wav
temporary-name x.wav.partial x.wav
EOF_CASES
cp "$work/text.wav" "$work/existing.wav"
if host process "$in" "$(winpath "$work/existing.wav")" --plugin "$plugin" &&
   [ "$(head -c 4 "$work/existing.wav")" = RIFF ] &&
   [ "$(stat -c %s "$work/existing.wav")" = "$(stat -c %s "$work/out576.wav")" ]; then
  pass "an existing OUT that is not the input is replaced"
else
  fail "an existing OUT that is not the input: $(head -1 "$work/stderr")"
fi

finish
