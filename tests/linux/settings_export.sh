#!/usr/bin/env bash
# tesmar-render --settings plugin.ini --export FORMAT, each form run in its host:
#   - the LV2 preset saved as a preset bundle and loaded through lilv, then run
#     by lv2apply; ffmpeg's -af filter; mpv's --af option; SoX's effect line:
#     each gives tesmar-render --float --settings plugin.ini's output (SoX as it
#     carries samples);
#   - the PipeWire control block in the README's filter-chain gives the plug-in
#     at 48 kHz with the file's values (the daemon runs at 48 kHz);
#   - every form sets "Clip at full scale" on, so a file loud enough to clip
#     sounds as tesmar-render --float --clip (the player's clamp), not as the
#     plug-ins' unclamped default;
#   - a stored value the plug-ins' controls cannot hold is exported at the
#     nearest end with a warning, and a flag of 5 or -1 as EBS on;
#   - a settings file the player would read without a word (binary, empty,
#     without our section, a value that is not a number) is an error naming
#     the problem, or with --lenient the defaults with a warning per key;
#   - --help and -h print the usage and succeed.
# Usage: settings_export.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
source "$here/lib/pipewire_graph.sh"
presets="python3 $here/lilv_presets.py"

# A player's plugin.ini: CRLF lines, the window's keys, a flag of 5 (on), loud
# enough that the player's output clamps.
printf '[dsp_tesmar]\r\nbass_freq=40\r\nbass=70\r\ntreb_freq=60\r\ntreb=80\r\npreamp=100\r\nvbass_freq=60\r\nvbass_gain=80\r\nvbass_enable=5\r\nx=120\r\ny=80\r\ngui=1\r\n' \
  >"$work/plugin.ini"
file_controls=(-c bass_freq 40 -c bass 70 -c treb_freq 60 -c treb 80 -c preamp 100 -c vbass_freq 60 -c vbass_gain 80
  -c vbass_enable 1 -c clip 1)

"$clip" "$work/in.wav" --frames 22050
sox -D "$work/in.wav" -e floating-point -b 32 "$work/in-float.wav"
"$render" "$work/in.wav" "$work/render.wav" --float --clip --settings "$work/plugin.ini"
"$render" "$work/in.wav" "$work/unclamped.wav" --float --settings "$work/plugin.ini"
check "the file's settings clamp: the clamped and unclamped renders differ" \
  $samples differ "$work/render.wav" "$work/unclamped.wav"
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
  [ "$exported" = "ladspa $ladspa_library tesmar 83 100 0 0 70 17 47 1 1" ]
check "one warning for each value held to the range" \
  bash -c '[ "$(wc -l <"$1")" = 2 ] && grep -q "bass = 150" "$1" && grep -q "treb = -3" "$1"' _ "$work/beyond.err"

# --- files the player would read without a word -------------------------------------
printf '[dsp_tesmar]\nbass=60\n' >"$work/good.ini"
: >"$work/empty.ini"
printf 'bass=60\ntreb=70\n' >"$work/no-section.ini"
printf '[other]\nbass=60\n' >"$work/other-section.ini"
head -c 600 "$render" >"$work/binary.ini"
printf '[dsp_tesmar]\nbass=sixty\ntreb=70 percent\npreamp=\n' >"$work/words.ini"
printf '\xff\xfe' >"$work/utf16.ini" && printf '[dsp_tesmar]\r\nbass=60\r\n' | iconv -t UTF-16LE >>"$work/utf16.ini"
# FILE  STRICT_EXIT  WHAT THE ERROR NAMES  LENIENT WARNINGS  EXPORTED BASS
while read -r file status names warnings bass; do
  exported=$("$render" --settings "$work/$file" --export sox 2>"$work/strict.err")
  got=$?
  if [ "$status" = 0 ]; then
    check "$file: read without a word, bass $bass" \
      bash -c '[ "$1" = 0 ] && [ ! -s "$2" ] && [ "$(cut -d" " -f5 <<<"$3")" = "$4" ]' _ "$got" "$work/strict.err" "$exported" "$bass"
    continue
  fi
  check "$file: an error naming '${names//+/ }', exit $status, nothing printed" \
    bash -c '[ "$1" = "$2" ] && [ -z "$3" ] && grep -qF "${4//+/ }" "$5"' _ "$got" "$status" "$exported" "$names" "$work/strict.err"
  exported=$("$render" --settings "$work/$file" --export sox --lenient 2>"$work/lenient.err")
  got=$?
  check "$file with --lenient: the defaults (bass $bass) and $warnings warning(s)" \
    bash -c '[ "$1" = 0 ] && [ "$(grep -c "warning" "$2")" = "$3" ] && [ "$(cut -d" " -f5 <<<"$4")" = "$5" ]' _ \
    "$got" "$work/lenient.err" "$warnings" "$exported" "$bass"
done <<EOF_FILES
good.ini 0 - 0 60
utf16.ini 0 - 0 60
empty.ini 2 no+[dsp_tesmar]+section 1 25
no-section.ini 2 no+[dsp_tesmar]+section 1 25
other-section.ini 2 no+[dsp_tesmar]+section 1 25
binary.ini 2 not+a+text+file 1 25
words.ini 2 is+not+a+whole+number 2 25
EOF_FILES
check "the strict error for words.ini names both keys" \
  bash -c '"$1" --settings "$2" --export sox 2>&1 >/dev/null | grep -q "bass = .sixty." &&
           "$1" --settings "$2" --export sox 2>&1 >/dev/null | grep -q "treb = .70 percent."' _ "$render" "$work/words.ini"

for option in --help -h; do
  check "$option prints the usage and exits 0" bash -c '"$1" "$2" >"$3" 2>&1 && grep -q "^usage: tesmar-render" "$3"' _ \
    "$render" "$option" "$work/help.out"
done

finish
