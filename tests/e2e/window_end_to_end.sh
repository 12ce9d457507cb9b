#!/usr/bin/env bash
# The real DLL's window in dsp_host play on a virtual desktop (with a window
# manager, as users have), driven with the real pointer (xdotool) and read back
# from the screen (ImageMagick import):
#   1. the window's pixels are the background with knobs, buttons and toggle
#      composited at their places;
#   2. dragging the bass-gain knob changes the processed audio from then on, and
#      the new percentage is in plugin.ini after quit;
#   3. the close button hides the window and stores gui 0; "configure" on standard
#      input shows it again and stores gui 1;
#   4. dragging by the background moves the window; the position is stored and
#      used by the next run;
#   5. the about button shows the about panel; the next press, over a slider of
#      the main window, hides it and moves nothing;
#   6. the EBS toggle switches off, shows its off image, and stores 0.
# Two runs of dsp_host: the first does 1, 3, 4, 5, 6; the second starts from the
# settings the first stored, with EBS off, so its audio can be compared bit for bit
# with the native renderer, and does 2.
# The parts: window/host_session.sh (the host and its settings file),
# window/skin_picture.sh (the expected pixels), window/desktop_windows.sh (finding,
# pointing, reading the screen), window/audio_follows_press.py (the audio check).
# Usage: window_end_to_end.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib/e2e.sh" "$@"
require_commands xdotool import convert compare python3
require "$bin/dsp_host.exe" "$bin/dsp_tesmar.dll" "$native_bin/demo_clip" "$native_bin/tesmar-render"
# A desktop of our own, so that the pointer and the screen are ours alone.
use_desktop own
source "$here/window/skin_picture.sh"
source "$here/window/desktop_windows.sh"
source "$here/window/host_session.sh"

"$native_bin/demo_clip" "$work/in.wav" --frames $((44100 * 60))

# --- first run: pixels, about, toggle, close and configure, window drag ---------------
start_host first.wav
if place=$(wait_shown "$main_size"); then
  read -r wx wy <<<"$place"
  pass "the window opens at ($wx, $wy) without a settings file"
  [ "$wx $wy" = "0 0" ] || fail "the first window should stand at (0, 0)"
else
  fail "the main window never appeared: $(cat "$work/host.out")"
  exit 1
fi

compose_window "$work/expected_on.png" ebs_on.png "${default_positions[@]}"
if screen_shows "$work/expected_on.png" "$wx" "$wy"; then
  pass "(1) the screen shows the background with knobs, buttons and toggle in place"
else
  fail "(1) the window's pixels differ from the composed skin in $(pixels_differing "$work/expected_on.png") pixels"
fi

click $((about_x + 5)) $((about_y + 4))  # the about button
if about=$(wait_shown "$about_size"); then
  read -r ax ay <<<"$about"
  if screen_shows "$skin/about_panel.png" "$ax" "$ay"; then
    pass "(5) the about button shows the about panel"
  else
    fail "(5) the about window does not show the about image"
  fi
  click $((slider_left + 8)) $((slider_top[0] + 4))  # over the bass-frequency track, far from its knob
  if wait_hidden "$about_size"; then
    pass "(5) the next press hides the about window"
  else
    fail "(5) the about window stayed after the next press"
  fi
else
  fail "(5) the about button did not show the about window"
fi

click $((toggle_x + 7)) $((toggle_y + 5))  # the EBS toggle
compose_window "$work/expected_off.png" ebs_off.png "${default_positions[@]}"
if screen_shows "$work/expected_off.png" "$wx" "$wy"; then
  pass "(6) the toggle shows its off image, and the press that hid the about panel moved no knob"
else
  fail "(6)/(5) after the toggle and the about panel's press the window differs from the expected skin"
fi

click $((close_x + 5)) $((close_y + 4))  # the close button
if wait_hidden "$main_size"; then
  pass "(3) the close button hides the window"
  [ "$(setting gui)" = 0 ] && pass "(3) closing stores gui 0 at once" || fail "(3) gui is '$(setting gui)' after close"
else
  fail "(3) the window is still shown after the close button"
fi
echo configure >&3
if wait_shown "$main_size" >/dev/null; then
  pass "(3) configure shows the window again"
  [ "$(setting gui)" = 1 ] && pass "(3) configure stores gui 1" || fail "(3) gui is '$(setting gui)' after configure"
else
  fail "(3) configure did not show the window"
fi

drag 100 5 300 155  # by the title strip, 200 right and 150 down
moved="$((wx + 200)) $((wy + 150))"
if wait_until $wine_start_bound window_stands_at "$main_size" "$moved"; then
  pass "(4) dragging the background moves the window to ($moved)"
else
  fail "(4) the window stands at ($(window_at "$main_size")) after the drag, not ($moved)"
fi
stop_host

[ "$(setting x) $(setting y)" = "$moved" ] && pass "(4) quit stores the position $moved" ||
  fail "(4) stored position is ($(setting x), $(setting y))"
[ "$(setting vbass_enable)" = 0 ] && pass "(6) the toggle's 0 is stored" ||
  fail "(6) vbass_enable is '$(setting vbass_enable)'"
[ "$(setting bass_freq)" = "${default_percents[0]}" ] &&
  pass "(5) the press that hid the about panel left bass_freq alone, stored as read" ||
  fail "(5) bass_freq is '$(setting bass_freq)', not ${default_percents[0]}"
# Nobody moved a slider: each stores the very percentage it started from.
for i in "${!slider_keys[@]}"; do
  key=${slider_keys[$i]}
  [ "$(setting "$key")" = "${default_percents[$i]}" ] ||
    fail "untouched $key stored as '$(setting "$key")', not ${default_percents[$i]}"
done
[ "$(setting gui)" = 1 ] || fail "quit changed gui to '$(setting gui)'"

# --- second run: the bass-gain knob and the audio ------------------------------------
cp "$ini" "$work/before.ini"
start_host second.wav
if place=$(wait_shown "$main_size"); then
  shown=$(date +%s.%N)
  read -r wx wy <<<"$place"
  [ "$place" = "$moved" ] && pass "(4) the next run opens the window where it was left" ||
    fail "(4) the next run opens the window at ($place), not ($moved)"
else
  fail "the main window never appeared in the second run: $(cat "$work/host.out")"
  exit 1
fi
# Real-time audio, some seconds of it with the settings read at start, then some
# after the drag: the audio check compares the two stretches.
sleep 3
# Bass gain (the second slider): grab its knob in the middle and take it to the
# end of the track.
grab_x=$((slider_left + default_positions[1] + knob_w / 2))
grab_y=$((slider_top[1] + knob_h / 2))
pressed=$(date +%s.%N)
drag $grab_x $grab_y $((grab_x + travel - default_positions[1])) $grab_y
# The other knobs stand where the first run left them: at their defaults.
gain_positions=("${default_positions[@]}")
gain_positions[1]=$travel
compose_window "$work/expected_gain.png" ebs_off.png "${gain_positions[@]}"
screen_shows "$work/expected_gain.png" "$wx" "$wy" && pass "(2) the knob is drawn at the end of its track" ||
  fail "(2) the window does not show the bass-gain knob at the end of its track"
sleep 3
quit_sent=$(date +%s.%N)
stop_host
[ "$(setting bass)" = 100 ] && pass "(2) quit stores bass 100" || fail "(2) stored bass is '$(setting bass)'"

if ! "$native_bin/tesmar-render" "$work/in.wav" "$work/steady.wav" --settings "$work/before.ini"; then
  fail "(2) tesmar-render failed"
elif audio=$(python3 "$here/window/audio_follows_press.py" "$work/second.wav" "$work/steady.wav" \
    "$shown" "$pressed" "$quit_sent"); then
  pass "(2) $audio"
else
  fail "(2) $audio"
fi
finish
