#!/usr/bin/env bash
# The plug-in installed where its user cannot write, as under Program Files: its
# folder is a read-only mount (which Wine, even run as root, cannot write) holding
# an administrator's plugin.ini. dsp_host play shows the window, driven with the
# real pointer:
#   1. the bass-gain knob dragged to the end, EBS switched off and the window moved
#      are kept in the per-user plugin.ini; the administrator's file is unchanged;
#   2. the next run opens the window where it was left and sounds as set: its
#      output is the native renderer's with the per-user file's settings.
# Usage: settings_read_only_folder.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# A mount namespace of our own: the read-only mount is seen by this script's Wine
# server alone, and goes with it.
if [ -z "${TESMAR_OWN_MOUNTS:-}" ]; then
  exec env TESMAR_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
fi
source "$here/lib/e2e.sh" "$@"
require_commands xdotool import convert compare python3 mount
require "$bin/dsp_host.exe" "$bin/dsp_tesmar.dll" "$native_bin/demo_clip" "$native_bin/tesmar-render"
use_desktop own
source "$here/window/skin_picture.sh"
source "$here/window/desktop_windows.sh"
source "$here/window/host_session.sh"

# The per-user file of the prefix's user; whatever it held before comes back.
wine_prefix=${WINEPREFIX:-$(realpath -m "${TESMAR_BUILD:-$root/build}/wine")}
per_user=$wine_prefix/drive_c/users/$(id -un)/AppData/Roaming/Winamp/Plugins/plugin.ini
mkdir -p "$(dirname "$per_user")"
if [ -f "$per_user" ]; then cp "$per_user" "$work/per_user.saved"; fi
at_exit 'if [ -f "$work/per_user.saved" ]; then cp "$work/per_user.saved" "$per_user"; else rm -f "$per_user"; fi'
rm -f "$per_user"
user_setting() { sed -n "s/^$1=\([-0-9]*\)\r\{0,1\}$/\1/p" "$per_user"; }

# The administrator's preset: the defaults but a louder bass.
printf '[dsp_tesmar]\r\nbass=50\r\nvbass_enable=1\r\n' >"$ini"
cp "$ini" "$work/preset.ini"
if mount --bind "$work/plugin" "$work/plugin" && mount -o remount,ro,bind "$work/plugin"; then
  at_exit 'umount "$work/plugin"'
else
  fail "cannot make the plug-in folder read-only"
  finish
fi
touch "$work/plugin/probe" 2>/dev/null && fail "the plug-in folder is still writable"

"$native_bin/demo_clip" "$work/in.wav" --frames $((44100 * 60))

# --- first run: drag, switch, move ---------------------------------------------------
start_host first.wav
if place=$(wait_shown "$main_size"); then
  read -r wx wy <<<"$place"
else
  fail "the main window never appeared: $(cat "$work/host.out")"
  finish
fi
bass_position=$((50 * travel / 100))  # the preset's 50 %
grab_x=$((slider_left + bass_position + knob_w / 2))
grab_y=$((slider_top[1] + knob_h / 2))
drag $grab_x $grab_y $((grab_x + travel - bass_position)) $grab_y
click $((toggle_x + 7)) $((toggle_y + 5))
drag 100 5 220 95  # by the title strip
moved="$((wx + 120)) $((wy + 90))"
wait_until $wine_start_bound window_stands_at "$main_size" "$moved" ||
  fail "the window stands at ($(window_at "$main_size")) after the drag, not ($moved)"
stop_host

cmp -s "$ini" "$work/preset.ini" && pass "(1) the administrator's plugin.ini is unchanged" ||
  fail "(1) the administrator's plugin.ini changed"
if [ -f "$per_user" ]; then
  kept="bass=$(user_setting bass) vbass_enable=$(user_setting vbass_enable) x=$(user_setting x) y=$(user_setting y)"
  wanted="bass=100 vbass_enable=0 x=${moved% *} y=${moved#* }"
  [ "$kept" = "$wanted" ] && pass "(1) the per-user plugin.ini keeps $kept" ||
    fail "(1) the per-user plugin.ini holds $kept, not $wanted"
else
  fail "(1) no per-user plugin.ini at $per_user"
fi

# --- second run: where it was left, sounding as set -----------------------------------
# A short clip, played to its end: the whole output has the settings read at start.
"$native_bin/demo_clip" "$work/in.wav" --frames $((44100 * 3))
start_host second.wav
if place=$(wait_shown "$main_size"); then
  [ "$place" = "$moved" ] && pass "(2) the next run opens the window where it was left" ||
    fail "(2) the next run opens the window at ($place), not ($moved)"
else
  fail "the main window never appeared in the second run: $(cat "$work/host.out")"
fi
exec 3>&-
wait "$host_pid" || fail "dsp_host exited $?: $(cat "$work/host.out")"
host_pid=
# Quit stored every slider and the switch in the per-user file.
if ! "$native_bin/tesmar-render" "$work/in.wav" "$work/expected.wav" --settings "$per_user"; then
  fail "(2) tesmar-render failed"
elif difference=$(python3 "$root/tools/wav_difference.py" "$work/second.wav" "$work/expected.wav"); then
  pass "(2) the second run sounds as the kept settings: $difference"
else
  fail "(2) the second run does not sound as the kept settings: $difference"
fi
finish
