#!/usr/bin/env bash
# The LV2 bundle in real hosts:
#   - lv2_validate finds no error; lv2info lists the ports with their ranges,
#     defaults and properties; the description states the minor and micro
#     version VERSION maps to (even, the minor never 0, as LV2 wants of a
#     stable release), the license as a URI and percent units on the sliders;
#   - lv2apply and ffmpeg's lv2 filter give exactly tesmar-render's float path
#     on the same input, with the default controls and with others, and with
#     the clip switch on the output x 32768 truncates to the 16-bit path's
#     samples (save where the float's rounding carries a value onto the next
#     whole number);
#   - two instances in one ffmpeg chain, with different controls, each give
#     their own sound (the chain equals two renders one after the other);
#   - a mono input reaches ffmpeg's filter as stereo.
# Usage: lv2_bundle.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
uri=urn:tesmar:dsp
ffmpeg_uri='urn\\:tesmar\\:dsp'  # colons escaped for the filter graph

# --- description --------------------------------------------------------------
validation=$(lv2_validate "$bundle"/*.ttl 2>&1)
check "lv2_validate finds no error" grep -q "Found 0 errors" <<<"$validation"
host lv2info "$uri"
info=$(cat "$work/host.out")
check "lv2info: hard real-time capable, no required feature" \
  bash -c 'grep -q "Optional Features: .*hardRTCapable" <<<"$1" && ! grep -q "Required Features" <<<"$1"' _ "$info"
keys=(bass_freq bass treb_freq treb preamp vbass_freq vbass_gain)
ports_ok=1
for k in 0 1 2 3 4 5 6; do
  block=$(awk -v s="${keys[$k]}" '$1 == "Symbol:" {on = ($2 == s)} on' <<<"$info")
  grep -q "Minimum: *0.000000" <<<"$block" && grep -q "Maximum: *100.000000" <<<"$block" &&
    grep -q "Default: *${default_percents[$k]}.000000" <<<"$block" && grep -q "lv2core#integer" <<<"$block" ||
    { ports_ok=0; echo "port ${keys[$k]}: $block"; }
done
block=$(awk '$1 == "Symbol:" {on = ($2 == "vbass_enable")} on' <<<"$info")
grep -q "Default: *1.000000" <<<"$block" && grep -q "lv2core#toggled" <<<"$block" || ports_ok=0
[ "$(grep -c "lv2core#AudioPort" <<<"$info")" = 4 ] || ports_ok=0
# The host's bypass: the designated enable port, a switch, on by default.
block=$(awk '$1 == "Symbol:" {on = ($2 == "enabled")} on' <<<"$info")
grep -q "Designation: *http://lv2plug.in/ns/lv2core#enabled" <<<"$block" && grep -q "Default: *1.000000" <<<"$block" &&
  grep -q "lv2core#toggled" <<<"$block" || ports_ok=0
block=$(awk '$1 == "Symbol:" {on = ($2 == "clip")} on' <<<"$info")
grep -q "Name: *Clip at full scale" <<<"$block" && grep -q "Default: *0.000000" <<<"$block" &&
  grep -q "lv2core#toggled" <<<"$block" || ports_ok=0
check "lv2info lists 4 audio ports, the sliders in percent with the settings' defaults, the EBS switch, lv2:enabled and clip (off)" \
  [ $ports_ok = 1 ]

triples=$(sordi "$bundle/tesmar.ttl")
IFS=. read -r _ minor patch < <(tr -d '[:space:]' <"$here/../../VERSION")
lv2_minor=$((2 * (${minor:-0} + 1))) lv2_micro=$((2 * ${patch:-0}))
statement() { grep -c "^$1 <http://lv2plug.in/ns/$2> $3 \.$" <<<"$triples"; }
check "the plug-in states VERSION's release as $lv2_minor.$lv2_micro (even, minor not 0) and its license as a URI" \
  bash -c '[ "$1" = "1 1 1" ] && [ $(($2 % 2)) = 0 ] && [ $(($3 % 2)) = 0 ] && [ "$2" -gt 0 ]' _ \
  "$(statement "<$uri>" lv2core#minorVersion "\"$lv2_minor\"^^<http://www.w3.org/2001/XMLSchema#integer>") $(
  statement "<$uri>" lv2core#microVersion "\"$lv2_micro\"^^<http://www.w3.org/2001/XMLSchema#integer>") $(
  grep -c "^<$uri> <http://usefulinc.com/ns/doap#license> <https://spdx.org/licenses/MIT> \.$" <<<"$triples")" \
  "$lv2_minor" "$lv2_micro"
check "the seven sliders are in percent (LV2 units)" \
  [ "$(statement "_:[a-z0-9]*" extensions/units#unit "<http://lv2plug.in/ns/extensions/units#pc>")" = 7 ]

# --- the same sound as tesmar-render -------------------------------------------------
"$clip" "$work/in.wav" --frames 66150
sox -D "$work/in.wav" -e floating-point -b 32 "$work/in-float.wav"
"$render" "$work/in.wav" "$work/defaults.wav" --float
"$render" "$work/in.wav" "$work/custom.wav" --float --set bass=60 --set treb=70 --set vbass_freq=40 \
  --set vbass_gain=80 --ebs off

# lv2apply writes the input's own sample format: give it float samples.
host lv2apply -i "$work/in-float.wav" -o "$work/lv2apply.wav" "$uri"
check "lv2apply with the default controls equals tesmar-render --float" \
  $samples same "$work/lv2apply.wav" "$work/defaults.wav"
host lv2apply -i "$work/in-float.wav" -o "$work/lv2apply-custom.wav" -c bass 60 -c treb 70 -c vbass_freq 40 \
  -c vbass_gain 80 -c vbass_enable 0 "$uri"
check "lv2apply with other controls equals tesmar-render --float with the same settings" \
  $samples same "$work/lv2apply-custom.wav" "$work/custom.wav"

ffmpeg_lv2() {  # IN OUT FILTERS
  host ffmpeg -nostdin -hide_banner -loglevel error -y -i "$1" -af "$3" -c:a pcm_f32le "$2"
}
ffmpeg_lv2 "$work/in.wav" "$work/ffmpeg.wav" "lv2=p=$ffmpeg_uri"
check "ffmpeg's lv2 filter with the default controls equals tesmar-render --float" \
  $samples same "$work/ffmpeg.wav" "$work/defaults.wav"
# With the clip switch on, the DLL's own arithmetic.
"$render" "$work/in.wav" "$work/defaults-16.wav"
ffmpeg_lv2 "$work/in.wav" "$work/ffmpeg-clip.wav" "lv2=p=$ffmpeg_uri:c=clip=1"
check "ffmpeg's output with the clip on x 32768 truncates to the DLL's 16-bit samples, save values rounding carried" \
  $samples truncates "$work/ffmpeg-clip.wav" "$work/defaults-16.wav"
ffmpeg_lv2 "$work/in.wav" "$work/ffmpeg-custom.wav" \
  "lv2=p=$ffmpeg_uri:c=bass=60|treb=70|vbass_freq=40|vbass_gain=80|vbass_enable=0"
check "ffmpeg's lv2 filter with other controls equals tesmar-render --float" \
  $samples same "$work/ffmpeg-custom.wav" "$work/custom.wav"

# --- two instances in one process --------------------------------------------------
ffmpeg_lv2 "$work/in.wav" "$work/chain.wav" \
  "lv2=p=$ffmpeg_uri:c=bass=100|vbass_enable=1,lv2=p=$ffmpeg_uri:c=treb=100|preamp=30|vbass_enable=0"
"$render" "$work/in.wav" "$work/first.wav" --float --set bass=100 --ebs on
"$render" "$work/first.wav" "$work/second.wav" --float --set treb=100 --set preamp=30 --ebs off
check "two instances chained in one ffmpeg equal two renders in turn" \
  $samples same "$work/chain.wav" "$work/second.wav"
check "the two instances' settings both count" $samples differ "$work/chain.wav" "$work/first.wav"

# --- another rate -----------------------------------------------------------------
# The bundle takes its host's rate as the LADSPA library does: at 48 kHz both
# give the same sound, which is not the 44.1 kHz arithmetic on those samples.
ffmpeg_lv2 "$work/in-float.wav" "$work/in-48k.wav" "aresample=48000"
host lv2apply -i "$work/in-48k.wav" -o "$work/lv2apply-48k.wav" "$uri"
ladspa_controls=""
for i in 0 1 2 3 4 5 6; do ladspa_controls+="c$i=${default_percents[$i]}|"; done
ffmpeg_lv2 "$work/in-48k.wav" "$work/ladspa-48k.wav" "ladspa=f=$ladspa_library:p=tesmar:c=${ladspa_controls}c7=1"
check "lv2apply at 48 kHz equals the LADSPA library in ffmpeg at 48 kHz" \
  $samples same "$work/lv2apply-48k.wav" "$work/ladspa-48k.wav"
ffmpeg_lv2 "$work/in-48k.wav" "$work/in-48k-as-44k.wav" "asetrate=44100"
host lv2apply -i "$work/in-48k-as-44k.wav" -o "$work/lv2apply-48k-as-44k.wav" "$uri"
check "lv2apply's 48 kHz sound is not the 44.1 kHz arithmetic on the same samples" \
  $samples differ "$work/lv2apply-48k.wav" "$work/lv2apply-48k-as-44k.wav"

# --- mono ----------------------------------------------------------------------------
"$clip" "$work/mono.wav" --channels 1 --frames 4410
ffmpeg_lv2 "$work/mono.wav" "$work/mono-out.wav" "lv2=p=$ffmpeg_uri"
check "ffmpeg makes a mono input stereo for the plug-in" \
  bash -c '[ "$(soxi -c "$1" 2>/dev/null)" = 2 ]' _ "$work/mono-out.wav"

finish
