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
mkdir -p "$build"
TESMAR_TREES="native win32" tools/build.sh >"$build/run-build.log" 2>&1 || {
  tail -30 "$build/run-build.log" >&2
  echo "run.sh: the build failed; the full log is $build/run-build.log" >&2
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
play_with_window() {
  "$root/cmake/wine-run.sh" "$build/win32/bin/dsp_host.exe" play "$(winpath "$in")" \
    "$(winpath "$out")" --realtime < <(echo configure) &
  local host=$! i id X Y WIDTH HEIGHT SCREEN WINDOW
  for i in $(seq 80); do
    for id in $(xdotool search --onlyvisible --class '^dsp_host\.exe$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id")"
      if [ "${WIDTH}x$HEIGHT" = "$size" ]; then
        sleep 1  # let it paint
        import -window root -crop "$size+$X+$Y" +repage "$shot" && echo "Window picture: $shot"
        break 2
      fi
    done
    sleep 0.25
  done
  wait $host
}
mkdir -p "$root/out"
if [ -z "${DISPLAY:-}" ]; then
  # A virtual screen of our own; it tells us its display number once it is ready.
  display_file=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1280x1024x24 5>"$display_file" 2>/dev/null &
  xvfb=$!
  for i in $(seq 40); do [ -s "$display_file" ] && break; sleep 0.25; done
  export DISPLAY=:$(cat "$display_file")
  rm -f "$display_file"
  play_with_window
  kill "$xvfb"
else
  play_with_window
fi

echo "Processed file: $out"
echo "Plug-in for the player (32-bit): $build/win32/bin/dsp_tesmar.dll"
