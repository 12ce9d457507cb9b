#!/usr/bin/env bash
# Runs the installer silently under Wine against a fake player folder and
# its uninstall entry: it refuses when the player cannot be found, puts the
# DLL into Plugins over an older copy, upgrades in place on a second run,
# honours /D=, and its uninstaller removes the DLL but keeps plugin.ini.
# Usage: installer_wine.sh BIN_DIR (the 32-bit tree's bin folder)
set -euo pipefail
bin=$(cd "${1:?usage: installer_wine.sh BIN_DIR}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# One virtual X server for the whole run, in case a dialog shows after all.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

wine=$root/cmake/wine-run.sh
setup=$bin/dsp_tesmar-setup.exe
dll=$bin/dsp_tesmar.dll
define() { sed -n "s/^!define $1 \"\\(.*\\)\"\$/\\1/p" "$root/installer/player.nsh"; }
player_key=$(define PLAYER_UNINSTALL_KEY)
player_exe=$(define PLAYER_EXE)
own_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\dsp_tesmar'
[ -n "$player_key" ] && [ -n "$player_exe" ] || { echo "installer_wine.sh: cannot read installer/player.nsh" >&2; exit 1; }
[ -f "$setup" ] || { echo "installer_wine.sh: no $setup" >&2; exit 1; }

tmp=$(mktemp -d)
fail=0
bad() { echo "installer_wine.sh: $*" >&2; fail=1; }
win_path() { local p=${1//\//\\}; echo "Z:$p"; }
reg_clean() {
  "$wine" reg delete "HKLM\\$player_key" /f >/dev/null 2>&1 || true
  "$wine" reg delete "HKLM\\$own_key" /f >/dev/null 2>&1 || true
}
trap 'reg_clean; rm -rf "$tmp"' EXIT
# The player's entry as its own installer writes it: a quoted uninstaller path.
register_player() {
  local cmd="\"$(win_path "$1")\\uninstall.exe\" /x"
  local esc=${cmd//\\/\\\\}
  esc=${esc//\"/\\\"}
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\%s]\r\n"DisplayName"="Player"\r\n"UninstallString"="%s"\r\n' \
    "$player_key" "$esc" >"$tmp/player.reg"
  "$wine" reg import "$(win_path "$tmp/player.reg")" >/dev/null 2>&1
}
run_setup() { local rc=0; "$wine" "$setup" /S "$@" >/dev/null 2>&1 || rc=$?; echo $rc; }

player="$tmp/Fake Player"
plugins=$player/Plugins
mkdir -p "$plugins"
reg_clean

# No uninstall entry for the player: nothing to install into.
rc=$(run_setup)
[ "$rc" != 0 ] || bad "installed without the player's uninstall entry"

# The entry names a folder without the player's program.
register_player "$player"
rc=$(run_setup)
[ "$rc" != 0 ] || bad "installed into a folder without $player_exe (exit 0)"
[ ! -e "$plugins/dsp_tesmar.dll" ] || bad "copied the DLL into a folder without $player_exe"

# A real-looking player with an older copy of the plug-in and its settings.
: >"$player/$player_exe"
echo "an older build" >"$plugins/dsp_tesmar.dll"
printf '[other_plugin]\r\nkey=1\r\n[dsp_tesmar]\r\nbass=50\r\n' >"$plugins/plugin.ini"
cp "$plugins/plugin.ini" "$tmp/plugin.ini.before"
for run in first second; do
  rc=$(run_setup)
  [ "$rc" = 0 ] || bad "$run install exited $rc"
  cmp -s "$plugins/dsp_tesmar.dll" "$dll" || bad "$run install: Plugins\\dsp_tesmar.dll is not the built DLL"
  [ -f "$plugins/dsp_tesmar-uninstall.exe" ] || bad "$run install wrote no uninstaller"
done
cmp -s "$plugins/plugin.ini" "$tmp/plugin.ini.before" || bad "install changed plugin.ini"
"$wine" reg query "HKLM\\$own_key" /v UninstallString 2>/dev/null | grep -q 'dsp_tesmar-uninstall.exe' \
  || bad "no uninstall entry of our own"

# /D= names the folder instead of the registry.
# (Wine quotes an argument with a space, which /D= does not take.)
other="$tmp/OtherPlayer"
mkdir -p "$other"
: >"$other/$player_exe"
rc=$(run_setup "/D=$(win_path "$other")")
[ "$rc" = 0 ] && cmp -s "$other/Plugins/dsp_tesmar.dll" "$dll" || bad "/D= install did not land in $other (exit $rc)"

# The uninstaller copies itself away and returns at once: wait for its work.
"$wine" "$plugins/dsp_tesmar-uninstall.exe" /S >/dev/null 2>&1 || bad "uninstaller exited non-zero"
for _ in $(seq 60); do
  [ -e "$plugins/dsp_tesmar.dll" ] || [ -e "$plugins/dsp_tesmar-uninstall.exe" ] || break
  sleep 0.5
done
[ ! -e "$plugins/dsp_tesmar.dll" ] || bad "uninstaller left dsp_tesmar.dll"
[ ! -e "$plugins/dsp_tesmar-uninstall.exe" ] || bad "uninstaller left itself"
cmp -s "$plugins/plugin.ini" "$tmp/plugin.ini.before" || bad "uninstaller changed or removed plugin.ini"
[ -f "$player/$player_exe" ] || bad "uninstaller touched the player"
if "$wine" reg query "HKLM\\$own_key" >/dev/null 2>&1; then bad "uninstall entry left behind"; fi

[ $fail -eq 0 ] && echo "installer_wine.sh: refuse, install, upgrade, /D=, uninstall as expected"
exit $fail
