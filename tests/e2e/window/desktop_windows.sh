# The plug-in's windows on the virtual desktop: finding them, waiting for them,
# pointing at them and reading their pixels. Sourced by window_end_to_end.sh after
# lib/e2e.sh; (wx, wy) is the main window's top-left corner on the screen.

# Every wait below ends as soon as its condition holds; the bounds only matter
# when something is broken.
repaint_bound=60

# "X Y" of the shown dsp_host window of the given size, or nothing.
window_at() { shown_window_at '^dsp_host\.exe$' "$1"; }
window_shown() { [ -n "$(window_at "$1")" ]; }
window_hidden() { [ -z "$(window_at "$1")" ]; }
window_stands_at() { [ "$(window_at "$1")" = "$2" ]; }
# Prints "X Y" once the window of that size is shown.
wait_shown() { wait_until $wine_start_bound window_shown "$1" && window_at "$1"; }
wait_hidden() { wait_until $wine_start_bound window_hidden "$1"; }

# Pointer actions at client coordinates of the main window. The X server delivers
# the pointer's events in the order they are made, and a press grabs the pointer
# for its window until the release, so no pause is needed between them.
click() {
  xdotool mousemove $((wx + $1)) $((wy + $2))
  xdotool click 1
}
drag() {  # from (x1, y1) to (x2, y2), in four steps
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  xdotool mousemove $((wx + x1)) $((wy + y1))
  xdotool mousedown 1
  for i in 1 2 3 4; do
    xdotool mousemove $((wx + x1 + (x2 - x1) * i / 4)) $((wy + y1 + (y2 - y1) * i / 4))
  done
  xdotool mouseup 1
}

# screen_is PICTURE X Y: the screen at (x, y) shows the picture now.
screen_is() {
  import -window root -crop "$(identify -format '%wx%h' "$1")+$2+$3" +repage "$work/shot.png" 2>/dev/null &&
    [ "$(pixels_differing "$1")" = 0 ]
}
# screen_shows PICTURE X Y: the same, waiting for a repaint.
screen_shows() { wait_until $repaint_bound screen_is "$@"; }
# How many pixels of the last screen shot differ from the picture.
pixels_differing() { compare -metric AE "$work/shot.png" "$1" null: 2>&1; }
