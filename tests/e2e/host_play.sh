#!/usr/bin/env bash
# dsp_host play end to end with the real DLL under Wine:
#   - with standard input closed it plays the whole file, and its playback thread
#     gives exactly what process gives;
#   - "configure" on standard input reaches the module on the window thread (the
#     hidden window is shown and "gui" 1 stored), and "quit" ends playback early
#     with a complete, shorter file.
# Usage: host_play.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.sh" "$@"
use_desktop
require "$native_bin/demo_clip" "$bin/dsp_host.exe" "$bin/dsp_tesmar.dll"

mkdir "$work/plugin"
cp "$bin/dsp_tesmar.dll" "$work/plugin/"
# Hidden at start, so only configure can show it and store "gui" 1.
printf '[dsp_tesmar]\r\ngui=0\r\nvbass_enable=0\r\n' >"$work/settings.ini"
host() {
  cp "$work/settings.ini" "$work/plugin/plugin.ini"
  wine_run "$bin/dsp_host.exe" "$@" --plugin "$(winpath "$work/plugin/dsp_tesmar.dll")"
}
gui_setting() { tr -d '\r' <"$work/plugin/plugin.ini" | sed -n 's/^gui=//p'; }
gui_stored() { [ "$(gui_setting)" = 1 ]; }
data_bytes() { echo $(($(stat -c %s "$1") - 44)); }

# Long enough that the real-time run below is still playing when its quit
# arrives, however slowly Wine starts.
seconds=$((wine_start_bound + 30))
frames=$((seconds * 44100 + 1))
"$native_bin/demo_clip" "$work/in.wav" --frames $frames
in=$(winpath "$work/in.wav")

host process "$in" "$(winpath "$work/processed.wav")" --block-frames 1000 >/dev/null
host play "$in" "$(winpath "$work/played.wav")" --block-frames 1000 <&- >/dev/null
status=$?
if [ $status -eq 0 ] && cmp -s "$work/processed.wav" "$work/played.wav"; then
  pass "play with stdin closed gives exactly what process gives"
else
  fail "play (exit $status) differs from process"
fi
[ "$(gui_setting)" = "0" ] || fail "gui changed without configure: '$(gui_setting)'"

# Real-time playback: configure at once (read once the plug-in runs), quit once it
# has shown the window and stored gui 1.
mkfifo "$work/commands"
host play "$in" "$(winpath "$work/stopped.wav")" --realtime <"$work/commands" >/dev/null &
player=$!
exec 3>"$work/commands"
echo configure >&3
wait_until $wine_start_bound gui_stored || fail "configure from stdin: gui is '$(gui_setting)' after ${wine_start_bound} s"
echo quit >&3
exec 3>&-
wait $player
status=$?
if [ $status -ne 0 ] || [ ! -f "$work/stopped.wav" ]; then
  fail "play with configure and quit exited $status"
else
  stopped=$(data_bytes "$work/stopped.wav")
  if [ "$stopped" -lt "$(data_bytes "$work/processed.wav")" ] &&
     cmp -s -n "$stopped" <(tail -c +45 "$work/stopped.wav") <(tail -c +45 "$work/processed.wav"); then
    pass "quit ends playback early: $((stopped / 4)) of $frames frames, the start of the full output"
  else
    fail "quit: $stopped data bytes, not a shorter prefix of the full output"
  fi
  if gui_stored; then
    pass "configure from stdin stored gui 1"
  else
    fail "configure from stdin: gui is '$(gui_setting)'"
  fi
fi
finish
