#!/usr/bin/env bash
# Builds what is needed, then runs audio through the plug-in the way the player would:
#   ./run.sh [IN.wav OUT.wav]
# IN defaults to the synthesised demo clip, OUT to out/demo-processed.wav.
set -euo pipefail
if [ $# -ne 0 ] && [ $# -ne 2 ]; then
  echo "usage: ./run.sh [IN.wav OUT.wav]" >&2
  exit 2
fi
# The user's own files are named from where they called us.
[ $# -eq 2 ] && { in=$(realpath -m "$1"); out=$(realpath -m "$2"); }
cd "$(dirname "$0")"
root=$(pwd)
export TESMAR_BUILD=$(realpath -m "${TESMAR_BUILD:-build}")
build=$TESMAR_BUILD
in=${in:-$build/native/demo.wav}
out=${out:-$root/out/demo-processed.wav}

# native: the demo clip; win32: the shipped DLL and dsp_host, run under 32-bit Wine.
# A first run installs and builds for minutes: each stage says so on the terminal.
mkdir -p "$build"
source tools/stages.sh
export TESMAR_LOG=$build/run-build.log TESMAR_PROGRESS_FD=3
exec 3>&1
TESMAR_TREES="native win32" tools/build.sh >"$TESMAR_LOG" 2>&1 || {
  stage_failed run.sh "$TESMAR_LOG"
  exit 1
}
mkdir -p "$(dirname "$out")"

# Wine reaches the Linux file system through drive Z:.
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# --- play with the plug-in's window shown, and keep a picture of it -------------------
# The shipped 32-bit DLL plays the demo in the 32-bit dsp_host.
# On $DISPLAY when there is one, else on a virtual screen. "configure" shows the window
# even when the settings say it was closed last time.
shot=$root/out/window.png
# The window's size as the plug-in is built with it.
size=$(awk '$1 == "main_window" { print $2 "x" $3 }' "$build/native/bin/tesmar_facts.txt")
source "$root/tools/desktop/virtual_desktop.sh"
# "X Y" of the plug-in's shown window, or nothing.
window_place() { shown_window_at '^dsp_host\.exe$' "$size"; }
window_shown() { [ -n "$(window_place)" ]; }
# A painted skin has many colours; a window not painted yet has one.
window_painted() {
  local x y
  read -r x y <<<"$(window_place)"
  [ -n "$x" ] && import -window root -crop "$size+$x+$y" +repage "$shot" 2>/dev/null &&
    [ "$(identify -format %k "$shot")" -gt 16 ]
}
play_with_window() {
  "$root/cmake/wine-run.sh" "$build/win32/bin/dsp_host.exe" play "$(winpath "$in")" \
    "$(winpath "$out")" --realtime < <(echo configure) &
  local host=$!
  # A cold start of 32-bit Wine can take long under emulation.
  if wait_until 120 window_shown && wait_until 60 window_painted; then
    echo "Window picture: $shot"
  else
    rm -f "$shot"
    echo "run.sh: the plug-in's window did not show; no picture taken" >&2
  fi
  wait $host
}
mkdir -p "$root/out"
progress "$(date +%H:%M:%S) starting the player: the plug-in's window shows while $(basename "$in") plays in real time"
if [ -z "${DISPLAY:-}" ]; then
  # A virtual desktop of our own, with a window manager as users have.
  start_virtual_desktop
  trap stop_virtual_desktop EXIT
fi
play_with_window

echo "Processed file: $out"
echo "Plug-in for the player (32-bit): $build/win32/bin/dsp_tesmar.dll"
