#!/usr/bin/env bash
# The README's PipeWire filter-chain, run for real: a PipeWire daemon of this
# test's own (its own runtime folder and config, a dummy driver, no session
# manager, no D-Bus, no audio device) loads the README's snippet, as the README
# has the user write it, with the built bundle. pw-play plays a short clip into
# the filter's sink and pw-record records the filter's output, linked by hand.
#   - at the README's controls (the window's defaults) and with other controls
#     set in the snippet, the recording is the plug-in's own output: lv2apply
#     running the bundle directly on the same 48 kHz file (so the plug-in is
#     instantiated at 48 kHz, as in PipeWire) with the same controls.
# Usage: pipewire_filter_chain.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
source "$here/lib/pipewire_graph.sh"

snippet=$readme_snippet
check "the README holds the filter-chain snippet" grep -q "libpipewire-module-filter-chain" <<<"$snippet"
keys=(bass_freq bass treb_freq treb preamp vbass_freq vbass_gain vbass_enable)
readme_controls=()
for key in "${keys[@]}"; do
  readme_controls+=("$(sed -nE "s/.*[{ ]$key = ([0-9]+).*/\1/p" <<<"$snippet")")
done
check "the snippet sets the window's defaults and EBS on" \
  [ "${readme_controls[*]}" = "${default_percents[*]} 1" ]

if run_filter_chain "$snippet" "$work/played.wav" "$work/defaults.wav"; then
  check "PipeWire's filter-chain with the README's snippet gives the plug-in's sound at 48 kHz" \
    matches_plugin "$work/defaults.wav" defaults
fi

custom_values=(40 70 60 80 55 60 80 1)
custom_snippet=$snippet
lv2apply_controls=()
for k in "${!keys[@]}"; do
  custom_snippet=$(sed -E "s/([{ ]${keys[$k]} = )[0-9]+/\1${custom_values[$k]}/" <<<"$custom_snippet")
  lv2apply_controls+=(-c "${keys[$k]}" "${custom_values[$k]}")
done
if run_filter_chain "$custom_snippet" "$work/played.wav" "$work/custom.wav"; then
  check "the filter-chain with other controls in the snippet gives the plug-in's sound with those controls" \
    matches_plugin "$work/custom.wav" custom "${lv2apply_controls[@]}"
  check "the two settings sound different" $samples differ "$work/custom-alone.wav" "$work/defaults-alone.wav"
fi

finish
