#!/usr/bin/env bash
# dsp_host play end to end with the real DLL under Wine:
#   - with standard input closed it plays the whole file, and its playback thread
#     gives exactly what process gives;
#   - "configure" on standard input reaches the module on the window thread (the
#     hidden window is shown and "gui" 1 stored), and "quit" ends playback early
#     with a complete, shorter file.
# Usage: host_play.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native_bin=$(cd "$bin/../.." && pwd)/native/bin

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/plugin"
cp "$bin/dsp_tesmar.dll" "$work/plugin/"
# Hidden at start, so only configure can show it and store "gui" 1.
printf '[dsp_tesmar]\r\ngui=0\r\nvbass_enable=0\r\n' >"$work/settings.ini"
host() {
  cp "$work/settings.ini" "$work/plugin/plugin.ini"
  "$root/cmake/wine-run.sh" "$bin/dsp_host.exe" "$@" --plugin "$(winpath "$work/plugin/dsp_tesmar.dll")"
}
gui_setting() { tr -d '\r' <"$work/plugin/plugin.ini" | sed -n 's/^gui=//p'; }
data_bytes() { echo $(($(stat -c %s "$1") - 44)); }

"$native_bin/demo_clip" "$work/in.wav" --frames 220501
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

# Real-time playback of 5 s: configure after a moment, quit soon after.
{ sleep 2.5; echo configure; sleep 0.5; echo quit; } |
  host play "$in" "$(winpath "$work/stopped.wav")" --realtime >/dev/null
status=$?
if [ $status -ne 0 ] || [ ! -f "$work/stopped.wav" ]; then
  fail "play with configure and quit exited $status"
else
  stopped=$(data_bytes "$work/stopped.wav")
  if [ "$stopped" -lt "$(data_bytes "$work/processed.wav")" ] &&
     cmp -s -n "$stopped" <(tail -c +45 "$work/stopped.wav") <(tail -c +45 "$work/processed.wav"); then
    pass "quit ends playback early: $((stopped / 4)) of 220501 frames, the start of the full output"
  else
    fail "quit: $stopped data bytes, not a shorter prefix of the full output"
  fi
  if [ "$(gui_setting)" = "1" ]; then
    pass "configure from stdin stored gui 1"
  else
    fail "configure from stdin: gui is '$(gui_setting)'"
  fi
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
