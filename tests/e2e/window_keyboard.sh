#!/usr/bin/env bash
# The real DLL's window in dsp_host play on a virtual desktop, driven from the
# keyboard (xdotool key through the X server) and read by a screen reader:
#   1. after a click on the background the window is pixel for pixel the mouse-only
#      window; after a Tab only the focus mark around the first control differs;
#   2. Tab walks to each slider and the switch; arrows, Page Up/Down, Home and End
#      move the sliders, Space turns the switch, the wheel moves the slider under
#      the pointer; the window shows the knobs where the keys put them;
#   3. Escape hides the window and stores gui 0; configure shows it again;
#   4. a screen reader in another process (screen_reader.exe) reads the window's
#      name and every control's role, name, value, state and place (where a hit
#      test finds it), has bad child ids refused, turns the switch and opens the
#      about panel by default actions done after its call (their times printed),
#      reads the panel's text, cannot take the focus from behind its own window
#      but can in front, hears the focused control announced whenever the window
#      is come back to, holds Space and Enter on the switch (one turn a press),
#      and sees the value, state and focus events;
#   5. quit stores every value the keys, the wheel and the reader left.
# Usage: window_keyboard.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib/e2e.sh" "$@"
require_commands xdotool import convert compare python3
require "$bin/dsp_host.exe" "$bin/dsp_tesmar.dll" "$bin/screen_reader.exe" "$native_bin/demo_clip"
use_desktop own
source "$here/window/skin_picture.sh"
source "$here/window/desktop_windows.sh"
source "$here/window/host_session.sh"

"$native_bin/demo_clip" "$work/in.wav" --frames $((44100 * 120))

# Keys go to the window with the keyboard focus, ours once it is clicked.
keys() { xdotool key --delay 50 "$@"; }
# The knobs of percentages, as the window places them after a keyboard move.
position_for() { echo $((($1 * travel + 99) / 100)); }

start_host keyboard.wav
if place=$(wait_shown "$main_size"); then
  read -r wx wy <<<"$place"
else
  fail "the main window never appeared: $(cat "$work/host.out")"
  exit 1
fi

# --- 1: the focus mark -----------------------------------------------------------
click 120 190  # the background: the window takes the focus; nothing moves
compose_window "$work/expected_on.png" ebs_on.png "${default_positions[@]}"
if screen_shows "$work/expected_on.png" "$wx" "$wy"; then
  pass "(1) a click leaves the window as the mouse-only window, without a mark"
else
  fail "(1) after a click the window differs from the mouse-only one in $(pixels_differing "$work/expected_on.png") pixels"
fi
keys Tab  # the about button, first in reading order
frame_only() {
  import -window root -crop "${main_size}+$wx+$wy" +repage "$work/shot.png" 2>/dev/null &&
    python3 "$here/window/only_frame_differs.py" "$work/expected_on.png" "$work/shot.png" \
      "$about_x" "$about_y" 14 9 >"$work/frame.out"
}
if wait_until $repaint_bound frame_only; then
  pass "(1) after a Tab only the focus mark differs: $(cat "$work/frame.out")"
else
  fail "(1) after a Tab: $(cat "$work/frame.out" 2>/dev/null)"
fi

# --- 2: sliders and switch from the keyboard, and the wheel --------------------------
# Reading order: about, donate, close, five sliders, the switch, two sliders.
keys Tab Tab Tab Right Right  # Bass Freq 83 -> 85
keys Tab Prior                # Bass Gain 25 -> 35
keys Tab End                  # Treb Freq 0 -> 100
keys Tab Left                 # Treb Gain 47 -> 46
keys Tab Next                 # Pre Amp 70 -> 60
keys Tab space                # the switch: off
keys Tab Home                 # EBS Freq 17 -> 0
keys Tab Up Up Up             # EBS Gain 47 -> 50
after_keys=(85 35 100 46 60 0 50)
# Two notches up over the Bass Gain track, the focus elsewhere: 35 -> 37.
xdotool mousemove $((wx + slider_left + 100)) $((wy + slider_top[1] + 5))
xdotool click 4 click 4
after_wheel=("${after_keys[@]}")
after_wheel[1]=37
positions=()
for p in "${after_wheel[@]}"; do positions+=("$(position_for "$p")"); done
compose_window "$work/expected_keys.png" ebs_off.png "${positions[@]}"
# The mark stands around EBS Gain now; everything else is the composed skin.
marked_only() {
  import -window root -crop "${main_size}+$wx+$wy" +repage "$work/shot.png" 2>/dev/null &&
    python3 "$here/window/only_frame_differs.py" "$work/expected_keys.png" "$work/shot.png" \
      "$slider_left" "${slider_top[6]}" $((travel + knob_w)) "$knob_h" >"$work/frame.out"
}
if wait_until $repaint_bound marked_only; then
  pass "(2) the knobs stand where the keys and the wheel put them, the switch shows off"
else
  fail "(2) the window after the keys: $(cat "$work/frame.out" 2>/dev/null)"
fi

# --- 3: Escape ---------------------------------------------------------------------
keys Escape
if wait_hidden "$main_size"; then
  pass "(3) Escape hides the window"
  [ "$(setting gui)" = 0 ] && pass "(3) Escape stores gui 0" || fail "(3) gui is '$(setting gui)' after Escape"
else
  fail "(3) the window is still shown after Escape"
fi
echo configure >&3
wait_shown "$main_size" >/dev/null && pass "(3) configure shows the window again" ||
  fail "(3) configure did not show the window"

# --- 4: the screen reader -------------------------------------------------------------
# A reader that ends early (the host gone, a crash) has not passed, whatever its exit status.
if TESMAR_WINE_ALONGSIDE=1 wine_run "$bin/screen_reader.exe" "${after_wheel[@]}" 0 >"$work/reader.out" 2>&1 &&
  grep -q '^0 check(s) failed' "$work/reader.out"; then
  pass "(4) the screen reader: $(grep -c '^ok:' "$work/reader.out") checks"
  grep '^info:' "$work/reader.out"
else
  fail "(4) the screen reader:"
  grep -v '^ok:' "$work/reader.out"
fi

# --- 5: what quit stores ------------------------------------------------------------
stop_host
stored=("${after_wheel[@]}")
stored[0]=$((after_wheel[0] + 1))  # the reader's Right key
keys_in_order=("${slider_keys[@]}")
for i in "${!keys_in_order[@]}"; do
  key=${keys_in_order[$i]}
  [ "$(setting "$key")" = "${stored[$i]}" ] && pass "(5) $key stored as ${stored[$i]}" ||
    fail "(5) $key stored as '$(setting "$key")', not ${stored[$i]}"
done
[ "$(setting vbass_enable)" = 1 ] && pass "(5) the switch, turned off by Space and on by the reader, stores 1" ||
  fail "(5) vbass_enable is '$(setting vbass_enable)'"
[ "$(setting gui)" = 1 ] || fail "(5) gui is '$(setting gui)' after configure and quit"
finish
