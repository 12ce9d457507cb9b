#!/usr/bin/env bash
# The LADSPA library in real hosts:
#   - analyseplugin lists it cleanly: its ports, range and default hints, hard
#     real-time capable;
#   - applyplugin, SoX's ladspa effect and ffmpeg's ladspa filter give
#     tesmar-render's float path on the same input, each through its own
#     sample format;
#   - a host that takes the default hints gets the nearest values they can
#     express;
#   - two instances in one ffmpeg chain each give their own sound.
# Usage: ladspa_library.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"

# --- description --------------------------------------------------------------------
host analyseplugin "$ladspa_library"
analysis=$(cat "$work/host.out")
expected='"Bass Freq" input, control, 0 to 100, default 75, integer
"Bass Gain" input, control, 0 to 100, default 25, integer
"Treb Freq" input, control, 0 to 100, default 0, integer
"Treb Gain" input, control, 0 to 100, default 50, integer
"Pre Amp" input, control, 0 to 100, default 75, integer
"EBS Freq" input, control, 0 to 100, default 25, integer
"EBS Gain" input, control, 0 to 100, default 50, integer
"EBS" input, control, toggled, default 1
"Clip at full scale" input, control, toggled, default 0'
check "analyseplugin lists the sliders with their hints, the EBS switch and the clip switch (off)" \
  bash -c '[ "$(sed -n "s/^\t*\(\"[^\"]*\" input, control.*\)/\1/p" <<<"$1")" = "$2" ]' _ "$analysis" "$expected"
check "analyseplugin: stereo audio, hard real-time capable, label tesmar" bash -c '
  grep -q "Plugin Label: \"tesmar\"" <<<"$1" && grep -q "Environment: Normal or Hard Real-Time" <<<"$1" &&
  [ "$(grep -c ", audio" <<<"$1")" = 4 ] && ! grep -qi "warning\|error" <<<"$1"' _ "$analysis"

# --- the same sound as tesmar-render -------------------------------------------------
"$clip" "$work/in.wav" --frames 66150
settings=(--set bass=60 --set treb=70 --set vbass_freq=40 --set vbass_gain=80)
controls=(83 60 0 70 70 40 80 1)  # the sliders in number order, then EBS
"$render" "$work/in.wav" "$work/render.wav" --float "${settings[@]}" --ebs on

# applyplugin reads and writes 16 bits: it rounds the float output down, and
# wants every control, the clip switch too (on, as a 16-bit host would). It
# leaks its own buffers, so the leak check is left to the other hosts here.
"$render" "$work/in.wav" "$work/render-clip.wav" --float --clip "${settings[@]}" --ebs on
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
  host applyplugin "$work/in.wav" "$work/applyplugin.wav" "$ladspa_library" tesmar "${controls[@]}" 1
check "applyplugin writes tesmar-render's float output (clip on) rounded down to 16 bits" \
  $samples floors "$work/applyplugin.wav" "$work/render-clip.wav"

# SoX carries samples as 32-bit integers between effects, which rounds the
# plug-in's float output once more: compare with the render taken the same way.
host sox -D "$work/in.wav" -e floating-point -b 32 "$work/sox.wav" ladspa tesmar_ladspa tesmar "${controls[@]}"
sox -D "$work/render.wav" -e floating-point -b 32 "$work/render-through-sox.wav" 2>/dev/null
check "SoX's ladspa effect equals tesmar-render --float as SoX carries it" \
  $samples same "$work/sox.wav" "$work/render-through-sox.wav"

ffmpeg_ladspa() {  # IN OUT FILTERS
  host ffmpeg -nostdin -hide_banner -loglevel error -y -i "$1" -af "$3" -c:a pcm_f32le "$2"
}
as_ffmpeg_controls() { local c="" i=0; for v in "$@"; do c+="${c:+|}c$i=$v"; i=$((i + 1)); done; echo "$c"; }
ffmpeg_ladspa "$work/in.wav" "$work/ffmpeg.wav" "ladspa=f=tesmar_ladspa:p=tesmar:c=$(as_ffmpeg_controls "${controls[@]}")"
check "ffmpeg's ladspa filter equals tesmar-render --float" $samples same "$work/ffmpeg.wav" "$work/render.wav"

# --- defaults from the hints ---------------------------------------------------------------
ffmpeg_ladspa "$work/in.wav" "$work/hinted.wav" "ladspa=f=tesmar_ladspa:p=tesmar"
"$render" "$work/in.wav" "$work/hint-values.wav" --float --set bass_freq=75 --set treb=50 --set preamp=75 \
  --set vbass_freq=25 --set vbass_gain=50 --ebs on
check "a host's defaults from the hints are the nearest expressible values" \
  $samples same "$work/hinted.wav" "$work/hint-values.wav"

# --- two instances in one process --------------------------------------------------
ffmpeg_ladspa "$work/in.wav" "$work/chain.wav" \
  "ladspa=f=tesmar_ladspa:p=tesmar:c=$(as_ffmpeg_controls "${default_percents[@]}" 0),ladspa=f=tesmar_ladspa:p=tesmar:c=$(as_ffmpeg_controls "${controls[@]}")"
"$render" "$work/in.wav" "$work/first.wav" --float --ebs off
"$render" "$work/first.wav" "$work/second.wav" --float "${settings[@]}" --ebs on
check "two instances chained in one ffmpeg equal two renders in turn" \
  $samples same "$work/chain.wav" "$work/second.wav"

finish
