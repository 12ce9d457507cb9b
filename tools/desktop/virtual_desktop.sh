# A virtual X display with a small window manager (openbox), for programs whose
# windows must behave as on a user's desktop: under a bare X server nobody
# confirms a hide, a move or an activation, and Wine waits in vain for each.
# Source it, then:
#   start_virtual_desktop   starts both, exports DISPLAY; fails after a generous bound
#   stop_virtual_desktop    stops both (safe to call twice, or without a start)
#   shown_window_at CLASS WxH   "X Y" of a shown window of that class and size, or nothing
# Windows stand exactly where their program puts them: no frame, no margins.

virtual_desktop_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
virtual_desktop_xvfb=
virtual_desktop_wm=

# Long enough for a busy machine; only a broken X server or window manager takes longer.
virtual_desktop_bound=120

source "$virtual_desktop_dir/../wait_until.sh"

# Each wait also ends when the process it waits for has died, so a missing or
# broken program fails at once instead of after the bound.
alive() { kill -0 "$1" 2>/dev/null; }
display_ready_or_gone() { [ -s "$1" ] || ! alive "$virtual_desktop_xvfb"; }
# A window manager answers for the desktops it manages.
window_manager_ready_or_gone() { xdotool get_num_desktops >/dev/null 2>&1 || ! alive "$virtual_desktop_wm"; }

shown_window_at() {
  local id X Y WIDTH HEIGHT SCREEN WINDOW
  for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "${WIDTH}x$HEIGHT" = "$2" ]; then echo "$X $Y"; return; fi
  done
}

start_virtual_desktop() {
  local display_file
  display_file=$(mktemp)
  # Xvfb picks a free display and writes its number once it accepts clients.
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$display_file" 2>/dev/null &
  virtual_desktop_xvfb=$!
  if ! wait_until $virtual_desktop_bound display_ready_or_gone "$display_file" || ! alive "$virtual_desktop_xvfb"; then
    rm -f "$display_file"
    echo "virtual_desktop: Xvfb did not start (tools/setup.sh installs it)" >&2
    stop_virtual_desktop
    return 1
  fi
  export DISPLAY=:$(cat "$display_file")
  rm -f "$display_file"
  openbox --config-file "$virtual_desktop_dir/openbox.xml" >/dev/null 2>&1 &
  virtual_desktop_wm=$!
  if ! wait_until $virtual_desktop_bound window_manager_ready_or_gone || ! alive "$virtual_desktop_wm"; then
    echo "virtual_desktop: openbox did not start on $DISPLAY (tools/setup.sh installs it)" >&2
    stop_virtual_desktop
    return 1
  fi
}

stop_virtual_desktop() {
  local pid
  for pid in $virtual_desktop_wm $virtual_desktop_xvfb; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  virtual_desktop_wm=
  virtual_desktop_xvfb=
  return 0
}
