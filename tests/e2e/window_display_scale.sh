#!/usr/bin/env bash
# The real DLL's window on displays of 192 and 288 pixels an inch (Wine's
# LogPixels in a copy of the prefix), driven with the real pointer on a virtual
# desktop; at each, with scale 2 or 3:
#   1. the window and the about panel are exactly their 96-DPI pictures enlarged;
#   2. a drag of the bass-gain knob over scale x 30 screen pixels moves it 30 skin
#      pixels, as 30 screen pixels do at 96, and the percentage reaches the file;
#   3. the stored place is the window's corner in screen pixels.
# Usage: window_display_scale.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib/e2e.sh" "$@"
require_commands xdotool import convert compare
require "$bin/dsp_host.exe" "$bin/dsp_tesmar.dll" "$native_bin/demo_clip"
use_desktop own
source "$here/window/skin_picture.sh"
source "$here/window/desktop_windows.sh"
source "$here/window/host_session.sh"

# A prefix of our own for the densities: the suite's prefix stays at 96.
prefix=${WINEPREFIX:-$(realpath -m "$bin/../../wine")}
require "$prefix/system.reg"
cp -a "$prefix" "$work/wine"
export WINEPREFIX=$work/wine
at_exit 'WINEPREFIX=$work/wine /usr/lib/wine/wineserver64 -k 2>/dev/null'
set_dpi() {
  local key
  for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
    wine_run reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
      fail "LogPixels could not be set under $key"
  done
}
"$native_bin/demo_clip" "$work/in.wav" --frames $((44100 * 60))

for scale in 2 3; do
  echo "-- at $((96 * scale)) pixels an inch"
  set_dpi $((96 * scale))
  rm -f "$ini"
  big_main=$((main_w * scale))x$((main_h * scale))
  big_about=$((about_w * scale))x$((about_h * scale))
  start_host scaled.wav
  if place=$(wait_shown "$big_main"); then
    read -r wx wy <<<"$place"
    pass "the main window opens at ($wx, $wy), $big_main"
  else
    fail "no $big_main window appeared: $(cat "$work/host.out")"
    stop_host
    continue
  fi

  compose_window "$work/small.png" ebs_on.png "${default_positions[@]}"
  convert "$work/small.png" -sample $((100 * scale))% "$work/expected.png"
  screen_shows "$work/expected.png" "$wx" "$wy" && pass "(1) the window is its 96-DPI picture enlarged" ||
    fail "(1) $(pixels_differing "$work/expected.png") pixels differ from the 96-DPI picture enlarged"

  click $(((about_x + 5) * scale)) $(((about_y + 4) * scale))
  if about=$(wait_shown "$big_about"); then
    read -r ax ay <<<"$about"
    convert "$skin/about_panel.png" -sample $((100 * scale))% "$work/about.png"
    screen_shows "$work/about.png" "$ax" "$ay" && pass "(1) the about panel is its picture enlarged" ||
      fail "(1) the about panel differs in $(pixels_differing "$work/about.png") pixels"
    click 4 4  # the next press hides it
    wait_hidden "$big_about" || fail "the about panel stayed up"
  else
    fail "(1) the about button showed no $big_about panel"
  fi

  # Bass gain: grab the knob in its middle and move 30 skin pixels right.
  grab_x=$(((slider_left + default_positions[1] + knob_w / 2) * scale))
  grab_y=$(((slider_top[1] + knob_h / 2) * scale))
  drag $grab_x $grab_y $((grab_x + 30 * scale)) $grab_y
  moved_positions=("${default_positions[@]}")
  moved_positions[1]=$((default_positions[1] + 30))
  compose_window "$work/small_moved.png" ebs_on.png "${moved_positions[@]}"
  convert "$work/small_moved.png" -sample $((100 * scale))% "$work/expected_moved.png"
  screen_shows "$work/expected_moved.png" "$wx" "$wy" && pass "(2) the knob moved 30 skin pixels" ||
    fail "(2) after the drag $(pixels_differing "$work/expected_moved.png") pixels differ"
  stop_host
  expected_bass=$(((default_positions[1] + 30) * 25 / 28))
  [ "$(setting bass)" = "$expected_bass" ] && pass "(2) quit stores bass $expected_bass" ||
    fail "(2) stored bass is '$(setting bass)', not $expected_bass"
  [ "$(setting x) $(setting y)" = "$wx $wy" ] && pass "the stored place is the window's corner in screen pixels" ||
    fail "stored place ($(setting x), $(setting y)), window at ($wx, $wy)"
done
finish
