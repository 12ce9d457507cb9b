#!/usr/bin/env bash
# The plug-in's window in a real host: jalv.gtk3 (Debian's jalv) over
# PipeWire's JACK, in a headless PipeWire of the test's own, on a virtual
# desktop. jalv shows our UI embedded; a tone plays from pw-play through jalv
# into pw-record while the real pointer drags Bass Gain from 25 to 60 %. The
# recording's level before and after the drag changes by what lv2apply gives
# for the same tone at those two values: the drag reached the plug-in.
# Usage: jalv_ui.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
source "$here/lib/pipewire_graph.sh"
source "$here/../../tools/desktop/virtual_desktop.sh"
root=$(cd "$here/../.." && pwd)
native_bin=$build/bin
require() { for f in "$@"; do [ -e "$f" ] || { echo "FAIL: $f is missing (build the native tree)"; exit 1; }; done; }
source "$root/tests/e2e/window/skin_picture.sh"
for program in jalv.gtk3 pw-jack; do
  command -v $program >/dev/null || { echo "FAIL: $program is missing (tools/setup.sh installs it)"; exit 1; }
done

start_virtual_desktop || exit 1
trap 'stop_started; stop_virtual_desktop; rm -rf "$work"' EXIT

# A low tone, where Bass Gain acts, with silence after it (pw-play drops the last partial quantum).
tone_seconds=8
sox -n -r $rate -c 2 -b 32 -e floating-point "$work/tone.wav" synth $tone_seconds sine 80 vol 0.2 pad 0 0.2

rm -f "$XDG_RUNTIME_DIR"/pipewire-0*
: >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/tesmar.conf"
pipewire >"$work/pipewire.log" 2>&1 &
started+=($!)
ready=1
wait_until 10 quietly pw-cli info 0 || ready=0
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 LD_PRELOAD=${TESMAR_HOST_PRELOAD:-} \
  pw-jack jalv.gtk3 --no-menu --jack-name=tesmar urn:tesmar:dsp >"$work/jalv.log" 2>&1 &
started+=($!)
[ $ready = 1 ] && wait_until 30 quietly has_ports -i tesmar && wait_until 30 quietly has_ports -o tesmar || ready=0
# The embedded UI: "X Y" on the screen. (xdotool's geometry of a window inside
# another is not its place on the screen; xwininfo's absolute corner is.)
ui_window() {
  local id info
  for id in $(xdotool search --onlyvisible --name 'Tesmar DSP' 2>/dev/null); do
    info=$(xwininfo -id "$id")
    if grep -q 'Width: 202$' <<<"$info" && grep -q 'Height: 259$' <<<"$info"; then
      awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}' <<<"$info"
      return 0
    fi
  done
  return 1
}
[ $ready = 1 ] && wait_until 30 quietly ui_window || ready=0
if [ $ready = 0 ]; then
  fail "jalv did not show the UI with its ports"
  tail -n 20 "$work/jalv.log" "$work/pipewire.log"
  finish
  exit
fi
pass "jalv.gtk3 shows the UI embedded"
read -r ui_x ui_y < <(ui_window)
import -window root -crop 202x259+$ui_x+$ui_y "$work/shown.png"

pw-record --target 0 -P "{ node.name = tesmar.test.record $own_ports }" --rate $rate --channels 2 --format f32 \
  "$work/recorded.wav" >"$work/pw-record.log" 2>&1 &
recorder=$!
started+=($recorder)
wait_until 10 quietly has_ports -i tesmar.test.record || ready=0
for side in left:FL right:FR; do
  pw-link "tesmar:out_${side%:*}" "tesmar.test.record:input_${side#*:}" || ready=0
done
pw-play --target 0 -P "{ node.name = tesmar.test.play $own_ports }" "$work/tone.wav" >"$work/pw-play.log" 2>&1 &
player=$!
started+=($player)
wait_until 10 quietly has_ports -o tesmar.test.play || ready=0
for side in left:FL right:FR; do
  pw-link "tesmar.test.play:output_${side#*:}" "tesmar:in_${side%:*}" || ready=0
done

# Two seconds of the tone recorded, then the drag: the knob at 28 (25 %) moved 40 pixels right.
recorded_frames() { echo $(( ($(stat -c %s "$work/recorded.wav" 2>/dev/null || echo 0) - 44) / 8 )); }
has_tone_for() { [ "$(recorded_frames)" -gt $(($1 * rate)) ]; }
[ $ready = 1 ] && wait_until 30 has_tone_for 2 || ready=0
xdotool mousemove $((ui_x + 97)) $((ui_y + 73)) mousedown 1
for dx in 5 10 15 20 25 30 35 40; do xdotool mousemove $((ui_x + 97 + dx)) $((ui_y + 73)); done
xdotool mouseup 1
[ $ready = 1 ] && wait_until 30 quietly bash -c "! kill -0 $player" || ready=0
kill -INT $recorder 2>/dev/null
wait $recorder
if [ $ready = 0 ]; then
  fail "the tone did not go through jalv"
  tail -n 20 "$work/jalv.log" "$work/pw-record.log" "$work/pw-play.log"
  finish
  exit
fi
import -window root -crop 202x259+$ui_x+$ui_y "$work/dragged.png"
same_picture() { compare -metric AE "$1" "$2" null: 2>/dev/null; }
positions=("${default_positions[@]}")
compose_window "$work/expected-shown.png" ebs_on.png "${positions[@]}"
positions[1]=$((positions[1] + 40))
compose_window "$work/expected-dragged.png" ebs_on.png "${positions[@]}"
check "jalv shows the window's pixels" same_picture "$work/shown.png" "$work/expected-shown.png"
check "after the drag it shows the knob where the pointer left it" \
  same_picture "$work/dragged.png" "$work/expected-dragged.png"

# The level (dB) of one second of a file's left channel, from a frame.
level() {  # FILE FROM_FRAME
  python3 -c '
import math, sys
sys.path.insert(0, sys.argv[3])
from wav_samples import samples
values, channels = samples(sys.argv[1])
start, frames = int(sys.argv[2]), '$rate'
left = values[start * channels:(start + frames) * channels:channels]
print(f"{10 * math.log10(sum(v * v for v in left) / len(left)):.3f}")' "$1" "$2" "$here"
}
start=$($samples first_sound "$work/recorded.wav")
before=$(level "$work/recorded.wav" $((start + rate / 2)))
after=$(level "$work/recorded.wav" $((start + (tone_seconds - 2) * rate)))
for percent in 25 60; do
  host lv2apply -i "$work/tone.wav" -o "$work/reference-$percent.wav" -c bass $percent urn:tesmar:dsp
done
expected_before=$(level "$work/reference-25.wav" $((rate / 2)))
expected_after=$(level "$work/reference-60.wav" $(((tone_seconds - 2) * rate)))
echo "levels: recorded $before -> $after dB, lv2apply $expected_before -> $expected_after dB"
close() { python3 -c 'import sys; sys.exit(abs(float(sys.argv[1]) - float(sys.argv[2])) > 0.1)' "$1" "$2"; }
check "before the drag the tone has Bass Gain 25 %'s level" close "$before" "$expected_before"
check "after the drag it has Bass Gain 60 %'s level" close "$after" "$expected_after"
finish
