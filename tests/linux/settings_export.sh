#!/usr/bin/env bash
# tesmar-render --settings plugin.ini --export FORMAT, each form run in its host:
#   - the LV2 preset saved as a preset bundle and loaded through lilv, then run
#     by lv2apply; ffmpeg's -af filter; mpv's --af option; SoX's effect line:
#     each gives tesmar-render --float --settings plugin.ini's output (SoX as it
#     carries samples);
#   - the PipeWire control block in the README's filter-chain gives the plug-in
#     at 48 kHz with the file's values (the daemon runs at 48 kHz);
#   - a stored value the plug-ins' controls cannot hold is exported at the
#     nearest end with a warning, and a flag of 5 or -1 as EBS on.
# Usage: settings_export.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
source "$here/lib/pipewire_graph.sh"
presets="python3 $here/lilv_presets.py"

# A player's plugin.ini: CRLF lines, the window's keys, a flag of 5 (on).
printf '[dsp_tesmar]\r\nbass_freq=40\r\nbass=70\r\ntreb_freq=60\r\ntreb=80\r\npreamp=55\r\nvbass_freq=60\r\nvbass_gain=80\r\nvbass_enable=5\r\nx=120\r\ny=80\r\ngui=1\r\n' \
  >"$work/plugin.ini"
file_controls=(-c bass_freq 40 -c bass 70 -c treb_freq 60 -c treb 80 -c preamp 55 -c vbass_freq 60 -c vbass_gain 80
  -c vbass_enable 1)

"$clip" "$work/in.wav" --frames 22050
sox -D "$work/in.wav" -e floating-point -b 32 "$work/in-float.wav"
"$render" "$work/in.wav" "$work/render.wav" --float --settings "$work/plugin.ini"
# SoX carries samples as 32-bit integers between effects: the reference goes the same way.
sox -D "$work/render.wav" -e floating-point -b 32 "$work/render-through-sox.wav" 2>/dev/null

# Runs the exported form in its host; the output is $work/FORMAT.wav.
run_exported() {  # FORMAT EXPORTED
  local format=$1 exported=$2 out=$work/$1.wav
  case $format in
    lv2)
      mkdir -p "$work/lv2/tesmar-plugin-ini.preset.lv2"
      printf '%s\n' "$exported" >"$work/lv2/tesmar-plugin-ini.preset.lv2/manifest.ttl"
      local controls
      controls=$(LV2_PATH=$work/lv2:$LV2_PATH $presets list urn:tesmar:dsp | sed -n 's/^From plugin\.ini\t//p')
      [ -n "$controls" ] || { echo "lilv lists no preset 'From plugin.ini'"; return 1; }
      # shellcheck disable=SC2086
      host lv2apply -i "$work/in-float.wav" -o "$out" $controls urn:tesmar:dsp &&
        $samples same "$out" "$work/render.wav" ;;
    ffmpeg)
      host ffmpeg -nostdin -loglevel error -i "$work/in.wav" -af "$exported" -c:a pcm_f32le "$out" &&
        $samples same "$out" "$work/render.wav" ;;
    mpv)
      host mpv --no-config --really-quiet --no-video --ao=pcm --ao-pcm-file="$out" "$exported" "$work/in.wav" &&
        $samples same "$out" "$work/render.wav" ;;
    sox)
      # shellcheck disable=SC2086
      host sox -D "$work/in.wav" -e floating-point -b 32 "$out" $exported &&
        $samples same "$out" "$work/render-through-sox.wav" ;;
    pipewire)
      # The README's drop-in with its control block replaced by the exported one.
      local drop_in
      drop_in=$(EXPORTED=$exported perl -0pe 's/control = \{[^}]*\}/$ENV{EXPORTED}/' <<<"$readme_snippet")
      run_filter_chain "$drop_in" "$work/played.wav" "$out" && matches_plugin "$out" pipewire "${file_controls[@]}" ;;
  esac
}

formats=(lv2 pipewire ffmpeg mpv sox)
check "--export knows exactly these formats" bash -c '"$1" --export nothing 2>&1 | grep -q "(one of ${*:2})"' _ \
  "$render" "$(IFS=,; sed 's/,/, /g' <<<"${formats[*]}")"
for format in "${formats[@]}"; do
  exported=$("$render" --settings "$work/plugin.ini" --export "$format" 2>"$work/export.err")
  if [ $? -ne 0 ] || [ -s "$work/export.err" ]; then
    fail "--export $format: $(cat "$work/export.err")"
    continue
  fi
  check "--export $format, run in its host, sounds as tesmar-render --settings plugin.ini" run_exported "$format" "$exported"
done

# Beyond what the plug-ins' controls hold: the nearest end, named on standard error.
printf '[dsp_tesmar]\nbass=150\ntreb=-3\nvbass_enable=-1\n' >"$work/beyond.ini"
exported=$("$render" --settings "$work/beyond.ini" --export sox 2>"$work/beyond.err")
check "stored 150 and -3 export as 100 and 0, a flag of -1 as on" \
  [ "$exported" = "ladspa tesmar_ladspa tesmar 83 100 0 0 70 17 47 1" ]
check "one warning for each value held to the range" \
  bash -c '[ "$(wc -l <"$1")" = 2 ] && grep -q "bass = 150" "$1" && grep -q "treb = -3" "$1"' _ "$work/beyond.err"

finish
