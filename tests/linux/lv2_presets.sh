#!/usr/bin/env bash
# The LV2 bundle's factory presets, as a lilv-based host loads them:
#   - lilv lists the README's presets with the README's values, and "Window
#     defaults" holds the window's defaults with EBS on;
#   - "Neutral", run by lv2apply, has the gains the README states: unity at
#     both ends, its dip and its rise between them.
# Usage: lv2_presets.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
presets="python3 $here/lilv_presets.py"

# Each preset as lines "LABEL: SYMBOL VALUE", sorted: from lilv's list, and
# from the README's table (| Preset | URI | the seven sliders | EBS on/off | Clip on/off |).
symbols="bass_freq bass treb_freq treb preamp vbass_freq vbass_gain vbass_enable clip"
$presets list urn:tesmar:dsp >"$work/listed"
while IFS=$'\t' read -r label controls; do
  set -- $controls
  while [ $# -ge 3 ]; do echo "$label: $2 $3"; shift 3; done
done <"$work/listed" | sort >"$work/listed-values"
awk -F'|' -v symbols="$symbols" '$3 ~ /^ `urn:tesmar:dsp#/ {
    n = split(symbols, symbol, " "); gsub(/^ +| +$/, "", $2)
    for (k = 1; k <= n; k++) { v = $(k + 3); gsub(/ /, "", v); sub(/^on$/, 1, v); sub(/^off$/, 0, v); print $2 ": " symbol[k] " " v }
  }' "$here/../../README.md" | sort >"$work/readme-values"
check "lilv lists the README's two presets with its values" \
  bash -c '[ "$(cut -d: -f1 "$1" | sort -u | wc -l)" = 2 ] && diff "$1" "$2"' _ "$work/readme-values" "$work/listed-values"
window_defaults=$(for k in 0 1 2 3 4 5 6; do echo "Window defaults: $(cut -d' ' -f$((k + 1)) <<<"$symbols") ${default_percents[$k]}"; done
  echo "Window defaults: vbass_enable 1"; echo "Window defaults: clip 0")
check "the window's defaults preset holds the window's defaults, EBS on and the clip switch off" \
  diff <(sort <<<"$window_defaults") <(grep '^Window defaults:' "$work/listed-values")

# Neutral's gain for a sine on both inputs, from its second second on.
read -r -a neutral < <(sed -n 's/^Neutral\t//p' "$work/listed")
while read -r frequency low high; do
  sox -n -r 44100 -c 2 -e floating-point -b 32 "$work/sine.wav" synth 2 sine "$frequency" vol 0.1
  host lv2apply -i "$work/sine.wav" -o "$work/neutral.wav" "${neutral[@]}" urn:tesmar:dsp
  gain=$($samples gain "$work/sine.wav" "$work/neutral.wav" 44100)
  check "Neutral at $frequency Hz: $gain dB, within $low..$high" \
    python3 -c "import sys; sys.exit(not $low <= $gain <= $high)"
done <<EOF_GAINS
20 -0.4 0.4
170 -11.2 -10.4
2300 1.1 1.7
10000 -0.4 0.4
EOF_GAINS

finish
