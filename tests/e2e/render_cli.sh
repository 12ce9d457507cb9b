#!/usr/bin/env bash
# tesmar-render (the native renderer) from the command line:
#   - parameters from a settings file equal the same values given with --set,
#     an empty file is refused (exit 2, no output) and with --lenient equals
#     the defaults, --ebs overrides the stored flag;
#   - the block size never changes the output;
#   - formats the plug-in does not process come back with identical samples;
#   - the response plot names the channels left and right, draws the default
#     curves once when nothing else is shown and names the settings in its title;
#   - bad usage and bad input (--export's unknown format or missing settings
#     file too) exit 2 with one line naming the problem, and leave no output
#     file behind.
# Usage: render_cli.sh BIN_DIR   (any tree's bin folder; the native tree is found beside it)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.sh" "$@"
[ -x "$bin/tesmar-render" ] && native_bin=$bin
render=$native_bin/tesmar-render
clip=$native_bin/demo_clip
require "$render" "$clip"

same() { cmp -s "$1" "$2"; }

"$clip" "$work/in.wav" --frames 88201

# --- settings -------------------------------------------------------------------
printf '[other]\r\nbass=0\r\n[DSP_Tesmar]\r\nbass_freq=40\r\n BASS = 90 \r\ntreb_freq=10\r\ntreb=80\r\npreamp=55\r\nvbass_freq=33\r\nvbass_gain=75\r\nvbass_enable=1\r\nbass=3\r\n' >"$work/custom.ini"
"$render" "$work/in.wav" "$work/file.wav" --settings "$work/custom.ini"
"$render" "$work/in.wav" "$work/set.wav" --set bass_freq=40 --set bass=90 --set treb_freq=10 \
  --set treb=80 --set preamp=55 --set vbass_freq=33 --set vbass_gain=75 --set vbass_enable=1
if same "$work/file.wav" "$work/set.wav"; then pass "settings file equals --set"; else fail "settings file differs from --set"; fi

: >"$work/empty.ini"
"$render" "$work/in.wav" "$work/defaults.wav"
"$render" "$work/in.wav" "$work/empty.wav" --settings "$work/empty.ini" 2>/dev/null
status=$?
[ $status -eq 2 ] && [ ! -e "$work/empty.wav" ] && pass "an empty settings file is refused, no output left" ||
  fail "an empty settings file gave exit $status"
"$render" "$work/in.wav" "$work/empty.wav" --settings "$work/empty.ini" --lenient 2>/dev/null
if same "$work/defaults.wav" "$work/empty.wav"; then pass "with --lenient an empty settings file gives the defaults"; else fail "with --lenient an empty settings file differs from the defaults"; fi
if same "$work/defaults.wav" "$work/file.wav"; then fail "settings file had no effect"; fi

printf '[dsp_tesmar]\nvbass_enable=0\n' >"$work/off.ini"
"$render" "$work/in.wav" "$work/off-file.wav" --settings "$work/off.ini"
"$render" "$work/in.wav" "$work/off-flag.wav" --ebs off
if same "$work/off-file.wav" "$work/off-flag.wav"; then pass "--ebs off equals a stored 0"; else fail "--ebs off differs from a stored 0"; fi
if same "$work/off-flag.wav" "$work/defaults.wav"; then fail "EBS on and off gave the same output"; fi
"$render" "$work/in.wav" "$work/over.wav" --settings "$work/off.ini" --ebs on
if same "$work/over.wav" "$work/defaults.wav"; then pass "--ebs on overrides the stored flag"; else fail "--ebs on did not override the stored flag"; fi

# A stored percentage beyond the slider is mapped without limit.
"$render" "$work/in.wav" "$work/b150.wav" --set bass=150 --ebs off
"$render" "$work/in.wav" "$work/b100.wav" --set bass=100 --ebs off
if same "$work/b150.wav" "$work/b100.wav"; then fail "bass 150 was limited to 100"; else pass "bass 150 is not limited"; fi

# --- block sizes ----------------------------------------------------------------------
for frames in 1 331 8192; do
  "$render" "$work/in.wav" "$work/blocks$frames.wav" --block-frames $frames
  if same "$work/blocks$frames.wav" "$work/defaults.wav"; then pass "blocks of $frames frames"; else fail "blocks of $frames frames change the output"; fi
done

# --- formats that pass through untouched -------------------------------------------
for format in "8 1" "8 2" "24 2" "32 2" "16 1" "16 6"; do
  set -- $format
  name="pcm${1}x$2.wav"
  "$clip" "$work/$name" --bits "$1" --channels "$2" --frames 4000
  "$render" "$work/$name" "$work/back-$name" --block-frames 500
  bytes=$((4000 * $1 / 8 * $2))
  if cmp -s <(tail -c $bytes "$work/$name") <(tail -c $bytes "$work/back-$name"); then
    pass "$1-bit $2-channel samples come back unchanged"
  else
    fail "$1-bit $2-channel samples changed"
  fi
done

# --- response plot ----------------------------------------------------------------
if "$render" --response "$work/response.png" --settings "$work/custom.ini" &&
   [ "$(head -c 8 "$work/response.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; then
  pass "--response draws a PNG"
else
  fail "--response did not draw a PNG"
fi

# What a reader of the plot sees, from the script a stand-in gnuplot keeps: the
# channels named left and right, the default curves once when they are the
# only ones, and the settings named as the window names its sliders.
mkdir "$work/fake"
printf '#!/bin/sh\ncp "$1" "%s"\n' "$work/plot.gp" >"$work/fake/gnuplot"
chmod +x "$work/fake/gnuplot"
legend() { grep -m1 '^plot ' "$work/plot.gp" | grep -o "title '[^']*'" | sed "s/^title '//; s/'\$//" | paste -sd '|'; }
while IFS=';' read -r what want_legend want_title args; do
  rm -f "$work/plot.gp"
  # shellcheck disable=SC2086
  PATH="$work/fake:$PATH" "$render" --response "$work/fake.png" $args
  if [ ! -f "$work/plot.gp" ]; then
    fail "plot, $what: no script reached gnuplot"
  elif [ "$(legend)" != "$want_legend" ]; then
    fail "plot, $what: curves [$(legend)], want [$want_legend]"
  elif ! grep -qF "$want_title" "$work/plot.gp"; then
    fail "plot, $what: the title lacks '$want_title'"
  else
    pass "plot, $what: $(legend | tr '|' ',')"
  fi
done <<EOF_CASES
no settings;left channel|right channel;Default settings: Bass Freq 83 %, Bass Gain 25 %, Treb Freq 0 %, Treb Gain 47 %, Pre Amp 70 %, EBS Freq 17 %, EBS Gain 47 %;
only EBS changed;left channel|right channel;Settings: Bass Freq 83 %, Bass Gain 25 %, Treb Freq 0 %, Treb Gain 47 %, Pre Amp 70 %, EBS Freq 40 %, EBS Gain 47 %;--set vbass_freq=40
treble changed;these settings, left channel|these settings, right channel|default settings, left channel|default settings, right channel;Treb Gain 80 %;--set treb=80
EOF_CASES

# --- errors -----------------------------------------------------------------------
echo "not a wave file" >"$work/text.wav"
expect_error() {  # expect_error WHAT PATTERN ARGS...
  local what=$1 pattern=$2
  shift 2
  rm -f "$work"/out.wav*
  "$render" "$@" 2>"$work/stderr"
  local status=$?
  if [ $status -ne 2 ]; then
    fail "$what: exit $status, expected 2"
  elif [ "$(wc -l <"$work/stderr")" -lt 1 ] || ! grep -q -- "$pattern" "$work/stderr"; then
    fail "$what: message '$(head -1 "$work/stderr")' does not mention '$pattern'"
  elif compgen -G "$work/out.wav*" >/dev/null; then
    fail "$what: left $(ls "$work"/out.wav*)"
  else
    pass "$what"
  fi
}
expect_error "missing input" "$work/nothing.wav" "$work/nothing.wav" "$work/out.wav"
expect_error "input that is not WAV" "$work/text.wav" "$work/text.wav" "$work/out.wav"
expect_error "one file only" "IN.wav" "$work/in.wav"
expect_error "unknown option" "--louder" "$work/in.wav" "$work/out.wav" --louder
expect_error "unknown key" "treble" "$work/in.wav" "$work/out.wav" --set treble=3
expect_error "percentage not a number" "bass" "$work/in.wav" "$work/out.wav" --set bass=lots
expect_error "block size 0" "--block-frames" "$work/in.wav" "$work/out.wav" --block-frames 0
expect_error "bad --ebs" "--ebs" "$work/in.wav" "$work/out.wav" --ebs maybe
expect_error "missing settings file" "$work/none.ini" "$work/in.wav" "$work/out.wav" --settings "$work/none.ini"
expect_error "unwritable output folder" "$work/no/out.wav" "$work/in.wav" "$work/no/out.wav"
expect_error "--response with WAV files" "--response" --response "$work/out.wav" "$work/in.wav" "$work/x.wav"
expect_error "unwritable plot" "$work/no/plot.png" --response "$work/no/plot.png"
expect_error "unknown --export format" "nothing" --export nothing
expect_error "--export of a missing settings file" "$work/none.ini" --export sox --settings "$work/none.ini"
expect_error "--export of a settings folder" "$work/fake" --export lv2 --settings "$work/fake"
expect_error "--export with WAV files" "--export" --export ffmpeg "$work/in.wav" "$work/out.wav"

finish
