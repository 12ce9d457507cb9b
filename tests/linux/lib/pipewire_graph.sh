# Sourced after common.sh by the scripts that run the plug-in in PipeWire's
# filter-chain: a PipeWire daemon of the script's own (its own runtime folder
# and config, a dummy driver, no session manager, no D-Bus, no audio device) at
# 48 kHz. Gives:
#   readme_snippet             the README's filter-chain drop-in, as its heredoc writes it
#   run_filter_chain DROP_IN IN OUT
#                              plays IN through the filter-chain that DROP_IN sets up
#                              (pw-play into its sink, pw-record from its output,
#                              linked by hand) and records OUT
#   matches_plugin RECORDING NAME [-c SYMBOL VALUE]...
#                              RECORDING is lv2apply's output at 48 kHz with those
#                              controls, after the silence the filter ran first
#   $work/played.wav           a short clip at 48 kHz with silence around it, and
#                              $work/clip.wav, the clip alone
# The script sets the filter's port formats as a session manager would, so the
# drop-in needs no headless-only property. The filter runs on silence from the
# moment its output is linked, which moves the EBS oscillator's phase: the
# reference gets the same silence before the clip (see matches_plugin).
rate=48000
tolerance=1e-6  # float rounding at most; a wrong control or plug-in is far off

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run PIPEWIRE_RUNTIME_DIR=$work/run
unset PIPEWIRE_REMOTE PIPEWIRE_CONFIG_DIR DBUS_SESSION_BUS_ADDRESS
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"

# The daemon: the user's pipewire.conf replaced by one with only what a
# headless graph needs. Drop-ins in pipewire.conf.d/ are read as on a desktop.
cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf" <<EOF
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    support.dbus = false
    default.clock.rate = $rate
    default.clock.allowed-rates = [ $rate ]
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-access }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver  node.name = Dummy-Driver  priority.driver = 20000 } }
]
EOF

started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null; done
  started=()
}
trap 'stop_started; rm -rf "$work"' EXIT

source "$here/../../tools/wait_until.sh"
# In a subshell: a client that crashes while the daemon starts says nothing.
quietly() { ("$@") >/dev/null 2>&1; }
has_ports() { [ "$(pw-link "$1" | grep -c "^$2:")" = 2 ]; }  # -i|-o NODE: both channels shown

# A client stream shows ports without a session manager only when it
# configures them itself.
own_ports='adapter.auto-port-config = { mode = dsp monitor = false control = false position = preserve }'
# What a session manager does for the filter's two streams: their ports, in
# the graph's rate (the snippet names no rate).
port_config() {  # NODE DIRECTION
  pw-cli set-param "$1" PortConfig "{ direction: $2, mode: dsp, monitor: false, control: false,
    format: { mediaType: audio, mediaSubtype: raw, format: F32P, rate: $rate, channels: 2, position: [ FL, FR ] } }"
}

# Runs IN.wav through the daemon with the given drop-in; the recording is OUT.wav.
run_filter_chain() {  # DROP_IN IN OUT
  printf '%s\n' "$1" >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/tesmar.conf"
  rm -f "$XDG_RUNTIME_DIR"/pipewire-0*
  # The daemon loads the plug-in: it gets the sanitizer's runtime when the
  # plug-in was built with one (PipeWire's own leaks are not ours).
  ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 LD_PRELOAD=${TESMAR_HOST_PRELOAD:-} \
    pipewire >"$work/pipewire.log" 2>&1 &
  started+=($!)
  local ready=1 node
  wait_until 10 quietly pw-cli info effect_output.tesmar || ready=0
  [ $ready = 1 ] && port_config effect_input.tesmar Input >/dev/null && port_config effect_output.tesmar Output >/dev/null &&
    wait_until 10 quietly has_ports -i effect_input.tesmar && wait_until 10 quietly has_ports -o effect_output.tesmar || ready=0

  pw-record --target 0 -P "{ node.name = tesmar.test.record $own_ports }" --rate $rate --channels 2 --format f32 "$3" \
    >"$work/pw-record.log" 2>&1 &
  local recorder=$!
  started+=($recorder)
  [ $ready = 1 ] && wait_until 10 quietly has_ports -i tesmar.test.record || ready=0
  for channel in FL FR; do
    [ $ready = 1 ] && pw-link "effect_output.tesmar:output_$channel" "tesmar.test.record:input_$channel" || ready=0
  done

  # The player runs from its first link on: its file opens with silence, so
  # that both channels are linked before the clip starts.
  pw-play --target 0 -P "{ node.name = tesmar.test.play $own_ports }" "$2" >"$work/pw-play.log" 2>&1 &
  local player=$!
  started+=($player)
  [ $ready = 1 ] && wait_until 10 quietly has_ports -o tesmar.test.play || ready=0
  local linking=$SECONDS
  for channel in FL FR; do
    [ $ready = 1 ] && pw-link "tesmar.test.play:output_$channel" "effect_input.tesmar:playback_$channel" || ready=0
  done
  if [ $((SECONDS - linking)) -ge $lead_in_seconds ]; then
    fail "linking the player took more than the file's ${lead_in_seconds} s of silence"
    ready=0
  fi

  # pw-play ends once the graph has taken its last buffer; the filter's
  # output of it reaches the recorder in the same cycle.
  [ $ready = 1 ] && wait_until 30 quietly bash -c "! kill -0 $player" || ready=0
  kill -INT $recorder 2>/dev/null
  wait $recorder
  stop_started
  if [ $ready = 0 ]; then
    fail "the filter-chain did not run; daemon log:"
    tail -n 20 "$work/pipewire.log" "$work/pw-record.log" "$work/pw-play.log"
    return 1
  fi
}

# Compares RECORDING with lv2apply's output for the same clip after the same
# silence; the remaining arguments are lv2apply's controls. The recording's
# first sound places the clip, but the recorder may join the graph some cycles
# after the filter began (seen up to 6 on a busy machine), never before it:
# the silence the filter ran is tried at the recording's count and at up to
# 32 whole cycles more.
quantum=1024
matches_plugin() {  # RECORDING NAME [-c SYMBOL VALUE]...
  local recording=$1 name=$2
  shift 2
  host lv2apply -i "$work/clip.wav" -o "$work/$name-alone.wav" "$@" urn:tesmar:dsp || return 1
  local clip_start sound_start
  clip_start=$($samples first_sound "$recording")
  sound_start=$($samples first_sound "$work/$name-alone.wav")
  local cycles silence
  for cycles in $(seq 0 32); do
    silence=$((clip_start - sound_start + cycles * quantum))
    sox "$work/clip.wav" "$work/$name-in.wav" pad "${silence}s" 0
    host lv2apply -i "$work/$name-in.wav" -o "$work/$name-reference.wav" "$@" urn:tesmar:dsp || return 1
    if $samples same_from "$recording" $((clip_start - sound_start)) "$work/$name-reference.wav" $silence \
      --tolerance $tolerance >"$work/compare.out"; then
      echo "$name: the filter ran $silence frames of silence before the clip ($cycles cycles beside the recording's count)"
      cat "$work/compare.out"
      return 0
    fi
    [ $cycles = 0 ] && cp "$work/compare.out" "$work/compare-at-count.out"
  done
  echo "$name: no silence gives the recording; at the recording's count:"
  cat "$work/compare-at-count.out"
  return 1
}

# A short clip at the graph's rate, in float samples, with silence before it
# (see above) and after it (pw-play drops the last partial quantum). Only the
# clip itself and what comes before it are compared.
lead_in_seconds=2
"$clip" "$work/clip16.wav" --frames $((rate / 2)) --rate $rate
sox "$work/clip16.wav" -e floating-point -b 32 "$work/clip.wav"
sox "$work/clip.wav" "$work/played.wav" pad $lead_in_seconds 0.2

# The README's snippet: the lines its heredoc writes.
readme_snippet=$(sed -n "/^cat > ~\/.config\/pipewire\/pipewire.conf.d\/tesmar.conf <<'EOF'$/,/^EOF$/p" \
  "$here/../../README.md" | sed '1d;$d')
