#!/usr/bin/env bash
# The plug-in's window in a host, on a virtual X display: the project's own UI
# host (ui_host/, lilv + Xlib + XTest) loads the UI from the bundle and checks
# its pictures against the skin composed here as the Windows window's pixel
# test composes it, its port writes under the real pointer, keys and wheel,
# port events, closing, its own window, two UIs side by side, the desktop's dpi,
# failing hosts, the host's X error handlers, a lost connection and a hundred
# openings (also under valgrind). Usage: lv2_ui.sh BUILD_DIR   (the native tree)
source "$(dirname "$0")/common.sh" "$1"
root=$(cd "$here/../.." && pwd)
native_bin=$build/bin
require() { for f in "$@"; do [ -e "$f" ] || { echo "FAIL: $f is missing (build the native tree)"; exit 1; }; done; }
require "$native_bin/lv2_ui_host_tests" "$bundle/tesmar_ui.so"
source "$root/tests/e2e/window/skin_picture.sh"
source "$root/tools/desktop/virtual_desktop.sh"

# --- the pictures the window must show -----------------------------------------
pictures=$work/pictures
mkdir -p "$pictures"
positions=("${default_positions[@]}")
compose_window "$pictures/default.png" ebs_on.png "${positions[@]}"
convert "$pictures/default.png" -scale 200% -type TrueColor "$pictures/default_x2.png"
compose_window "$pictures/switch_off.png" ebs_off.png "${positions[@]}"
# The panel centred over the window, as the UI shows About.
convert "$pictures/default.png" "$skin/about_panel.png" \
  -geometry "+$(((main_w - about_w) / 2))+$(((main_h - about_h) / 2))" -composite -type TrueColor "$pictures/about.png"
# Bass Gain at its end (100 %), and dragged 40 pixels right from its default.
positions[1]=$travel
compose_window "$pictures/bass_gain_full.png" ebs_on.png "${positions[@]}"
positions[1]=$((default_positions[1] + 40))
compose_window "$pictures/bass_gain_dragged.png" ebs_on.png "${positions[@]}"

# --- the UI in the project's host ----------------------------------------------
start_virtual_desktop || exit 1
trap 'stop_virtual_desktop; rm -rf "$work"' EXIT
if TESMAR_UI_PICTURES=$pictures host "$native_bin/lv2_ui_host_tests"; then
  pass "the UI in the project's host: $(grep -c '^\[       OK' "$work/host.out") cases"
else
  grep -E '^\[  FAILED|Failure|Expected|Which is|differ' "$work/host.out" | head -40
fi
# The hundred openings under valgrind: not a block of memory left behind.
# (Sanitizer builds have their own leak checker.)
sanitize=$(sed -n 's/^TESMAR_SANITIZE:[A-Z]*=//p' "$build/CMakeCache.txt")
if command -v valgrind >/dev/null && [[ "$sanitize" =~ ^(|OFF)$ ]]; then
  TESMAR_UI_PICTURES=$pictures host valgrind --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=9 "$native_bin/lv2_ui_host_tests" --gtest_filter='*AHundredTimes*' &&
    pass "a hundred openings under valgrind leave no leak"
fi
finish
