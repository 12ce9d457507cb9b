#!/usr/bin/env bash
# The real DLL's window in dsp_host play under a virtual X server, driven with the
# real pointer (xdotool) and read back from the screen (ImageMagick import):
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
# Usage: window_end_to_end.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native_bin=$(cd "$bin/../.." && pwd)/native/bin
skin=$root/resources

if [ ! -f "$bin/dsp_host.exe" ] || [ ! -f "$bin/dsp_tesmar.dll" ]; then
  echo "SKIP: $bin has no dsp_host.exe or dsp_tesmar.dll"
  exit 0
fi
for tool in xdotool import convert compare python3; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# A virtual display of our own, so that the pointer and the screen are ours alone.
if [ -z "${TESMAR_E2E_DISPLAY:-}" ]; then
  export TESMAR_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

work=$(mktemp -d)
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The plug-in in a folder of its own, so its settings file is private to this test.
mkdir "$work/plugin"
cp "$bin/dsp_tesmar.dll" "$work/plugin/"
ini=$work/plugin/plugin.ini
clip="$native_bin/demo_clip"
[ -x "$clip" ] || { echo "FAIL: $clip is missing (build the native tree)"; exit 1; }
"$clip" "$work/in.wav" --frames $((44100 * 60))

# Layout and default settings as the plug-in was built with them.
facts="$native_bin/tesmar_facts.txt"
[ -f "$facts" ] || { echo "FAIL: $facts is missing (build the native tree)"; exit 1; }
fact() { sed -n "s/^$1 //p" "$facts"; }
read -r main_w main_h <<<"$(fact main_window)"
read -r about_w about_h <<<"$(fact about_window)"
main_size=${main_w}x$main_h
about_size=${about_w}x$about_h
slider_left=$(fact slider_left)
travel=$(fact slider_travel)
read -r knob_w knob_h <<<"$(fact knob)"
read -r -a slider_top <<<"$(fact slider_top)"
read -r -a default_positions <<<"$(fact default_positions)"
read -r -a default_percents <<<"$(fact default_percents)"
read -r close_x close_y _ _ <<<"$(fact close_box)"
read -r about_x about_y _ _ <<<"$(fact about_box)"
read -r toggle_x toggle_y _ _ <<<"$(fact toggle_box)"
read -r donate_x donate_y _ _ <<<"$(fact donate_box)"

# --- helpers -------------------------------------------------------------------------
# Starts dsp_host play; lines for its standard input go to descriptor 3.
start_host() {
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  "$root/cmake/wine-run.sh" "$bin/dsp_host.exe" play "$(winpath "$work/in.wav")" \
    "$(winpath "$work/$1")" --plugin "$(winpath "$work/plugin/dsp_tesmar.dll")" --realtime \
    <"$work/fifo" >"$work/host.out" 2>&1 &
  host_pid=$!
  exec 3>"$work/fifo"
}
stop_host() {
  echo quit >&3
  exec 3>&-
  wait "$host_pid"
  local status=$?
  host_pid=
  [ $status -eq 0 ] || fail "dsp_host exited $status: $(cat "$work/host.out")"
}
# "X Y" of the shown window of the given size, or nothing.
window_at() {
  local id
  for id in $(xdotool search --onlyvisible --class '^dsp_host\.exe$' 2>/dev/null); do
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "${WIDTH}x$HEIGHT" = "$1" ]; then echo "$X $Y"; return; fi
  done
}
# Waits up to 15 s for the window of that size to be shown (or, with "hidden", to go).
wait_window() {
  local i place
  for i in $(seq 60); do
    place=$(window_at "$1")
    if [ "${2:-shown}" = shown ] && [ -n "$place" ]; then echo "$place"; return 0; fi
    if [ "${2:-shown}" = hidden ] && [ -z "$place" ]; then return 0; fi
    sleep 0.25
  done
  return 1
}
# Pointer actions at client coordinates of the main window at ($wx, $wy).
click() { xdotool mousemove $((wx + $1)) $((wy + $2)); sleep 0.2; xdotool click 1; sleep 0.5; }
drag() {  # from (x1, y1) to (x2, y2), in four steps
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  xdotool mousemove $((wx + x1)) $((wy + y1)); sleep 0.2
  xdotool mousedown 1; sleep 0.3
  for i in 1 2 3 4; do
    xdotool mousemove $((wx + x1 + (x2 - x1) * i / 4)) $((wy + y1 + (y2 - y1) * i / 4)); sleep 0.2
  done
  xdotool mouseup 1; sleep 0.5
}
setting() { sed -n "s/^$1=\([-0-9]*\)\r\{0,1\}$/\1/p" "$ini"; }
# Compares the screen at (x, y) with an expected picture; waits up to 5 s for a repaint.
screen_matches() {
  local expected=$1 x=$2 y=$3 size i
  size=$(identify -format '%wx%h' "$expected")
  for i in $(seq 20); do
    import -window root -crop "$size+$x+$y" +repage "$work/shot.png" 2>/dev/null
    [ "$(compare -metric AE "$work/shot.png" "$expected" null: 2>&1)" = 0 ] && return 0
    sleep 0.25
  done
  return 1
}
# The background with every control at the given knob positions and toggle image.
compose_window() {
  local out=$1 toggle=$2; shift 2
  local args=() i=0 position
  for position in "$@"; do
    args+=("$skin/knob.png" -geometry "+$((slider_left + position))+${slider_top[$i]}" -composite)
    i=$((i + 1))
  done
  convert "$skin/background.png" "${args[@]}" \
    "$skin/close.png" -geometry "+$close_x+$close_y" -composite \
    "$skin/about.png" -geometry "+$about_x+$about_y" -composite \
    "$skin/$toggle" -geometry "+$toggle_x+$toggle_y" -composite \
    "$skin/donate.png" -geometry "+$donate_x+$donate_y" -composite \
    -type TrueColor "$out"
}

# --- first run: pixels, about, toggle, close and configure, window drag ---------------
start_host first.wav
if place=$(wait_window "$main_size"); then
  read -r wx wy <<<"$place"
  pass "the window opens at ($wx, $wy) without a settings file"
  [ "$wx $wy" = "0 0" ] || fail "the first window should stand at (0, 0)"
else
  fail "the main window never appeared: $(cat "$work/host.out")"
  exit 1
fi

compose_window "$work/expected_on.png" ebs_on.png "${default_positions[@]}"
if screen_matches "$work/expected_on.png" "$wx" "$wy"; then
  pass "(1) the screen shows the background with knobs, buttons and toggle in place"
else
  fail "(1) the window's pixels differ from the composed skin in" \
    "$(compare -metric AE "$work/shot.png" "$work/expected_on.png" null: 2>&1) pixels"
fi

click $((about_x + 5)) $((about_y + 4))  # the about button
if about=$(wait_window "$about_size"); then
  read -r ax ay <<<"$about"
  if screen_matches "$skin/about_panel.png" "$ax" "$ay"; then
    pass "(5) the about button shows the about panel"
  else
    fail "(5) the about window does not show the about image"
  fi
  click $((slider_left + 8)) $((slider_top[0] + 4))  # over the bass-frequency track, far from its knob
  if wait_window "$about_size" hidden; then
    pass "(5) the next press hides the about window"
  else
    fail "(5) the about window stayed after the next press"
  fi
else
  fail "(5) the about button did not show the about window"
fi

click $((toggle_x + 7)) $((toggle_y + 5))  # the EBS toggle
compose_window "$work/expected_off.png" ebs_off.png "${default_positions[@]}"
if screen_matches "$work/expected_off.png" "$wx" "$wy"; then
  pass "(6) the toggle shows its off image, and the press that hid the about panel moved no knob"
else
  fail "(6)/(5) after the toggle and the about panel's press the window differs from the expected skin"
fi

click $((close_x + 5)) $((close_y + 4))  # the close button
if wait_window "$main_size" hidden; then
  pass "(3) the close button hides the window"
  [ "$(setting gui)" = 0 ] && pass "(3) closing stores gui 0 at once" || fail "(3) gui is '$(setting gui)' after close"
else
  fail "(3) the window is still shown after the close button"
fi
echo configure >&3
if place=$(wait_window "$main_size"); then
  pass "(3) configure shows the window again"
  [ "$(setting gui)" = 1 ] && pass "(3) configure stores gui 1" || fail "(3) gui is '$(setting gui)' after configure"
else
  fail "(3) configure did not show the window"
fi

drag 100 5 300 155  # by the title strip, 200 right and 150 down
moved=$(wait_window "$main_size")
if [ "$moved" = "$((wx + 200)) $((wy + 150))" ]; then
  pass "(4) dragging the background moves the window to ($moved)"
else
  fail "(4) the window stands at ($moved) after the drag, not ($((wx + 200)) $((wy + 150)))"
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
i=0
for key in $(fact slider_keys); do
  [ "$(setting "$key")" = "${default_percents[$i]}" ] || fail "untouched $key stored as '$(setting "$key")', not ${default_percents[$i]}"
  i=$((i + 1))
done
[ "$(setting gui)" = 1 ] || fail "quit changed gui to '$(setting gui)'"

# --- second run: the bass-gain knob and the audio ------------------------------------
cp "$ini" "$work/before.ini"
start_host second.wav
if place=$(wait_window "$main_size"); then
  shown=$(date +%s.%N)
  read -r wx wy <<<"$place"
  [ "$place" = "$moved" ] && pass "(4) the next run opens the window where it was left" ||
    fail "(4) the next run opens the window at ($place), not ($moved)"
else
  fail "the main window never appeared in the second run: $(cat "$work/host.out")"
  exit 1
fi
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
screen_matches "$work/expected_gain.png" "$wx" "$wy" && pass "(2) the knob is drawn at the end of its track" ||
  fail "(2) the window does not show the bass-gain knob at the end of its track"
sleep 3
stop_host
[ "$(setting bass)" = 100 ] && pass "(2) quit stores bass 100" || fail "(2) stored bass is '$(setting bass)'"

render="$native_bin/tesmar-render"
if [ ! -x "$render" ]; then
  fail "(2) $render is missing (build the native tree)"
elif ! "$render" "$work/in.wav" "$work/steady.wav" --settings "$work/before.ini"; then
  fail "(2) tesmar-render failed"
else
  # The first frame that differs from processing with the settings the run began with,
  # against the time of the press; and the level after it against the steady one.
  python3 - "$work/second.wav" "$work/steady.wav" \
    "$(awk "BEGIN { print $pressed - $shown }")" <<'PY' && pass "(2) $(cat "$work/audio.txt")" || fail "(2) $(cat "$work/audio.txt")"
import array, math, sys, wave, os
def frames(path):
    with wave.open(path) as w:
        data = array.array("h", w.readframes(w.getnframes()))
    return data
played, steady, pressed_after = frames(sys.argv[1]), frames(sys.argv[2]), float(sys.argv[3])
out = open(os.path.join(os.path.dirname(sys.argv[1]), "audio.txt"), "w")
n = min(len(played), len(steady))
chunk = 4096
start = next((i for i in range(0, n, chunk) if played[i:i + chunk] != steady[i:i + chunk]), None)
if start is None:
    out.write("the processed audio never changed"); sys.exit(1)
first = next(i for i in range(start, n) if played[i] != steady[i])
frame = first // 2
rms = lambda a: math.sqrt(sum(x * x for x in a) / max(len(a), 1))
tail = slice(n - 2 * 44100 * 2, n)  # the last two seconds played
louder = rms(played[tail]) / max(rms(steady[tail]), 1e-9)
# The audio may lag the pointer by the host's buffering, never lead it.
earliest = int((pressed_after - 0.5) * 44100)
ok = earliest <= frame < n // 2 - 2 * 44100 and louder > 1.2 and played[tail] != steady[tail]
out.write(f"audio identical to the steady render for {frame / 44100:.2f} s "
          f"(press at {pressed_after:.2f} s after the window appeared), then different to the end; "
          f"last 2 s {louder:.2f} times as loud")
sys.exit(0 if ok else 1)
PY
fi

echo "$failures failure(s)"
[ $failures -eq 0 ]
