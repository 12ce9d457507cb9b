#!/usr/bin/env bash
# Runs the installer silently under Wine against player installations laid
# out the way the player's own installer leaves them (its uninstall entry in
# the 32-bit registry view, winamp.exe, winamp.ini):
#   - the player is found from its uninstall entry, quoted with arguments or
#     a plain path, else in its default folder; /D= wins over both; without
#     the player nothing is installed;
#   - the DLL goes to Plugins, or to the folder winamp.ini names for DSP
#     plug-ins when that folder exists; a second run upgrades in place, and
#     so does a run over an older version; over a newer version a silent run
#     exits 4 and keeps it, and a run with its pages asks first and replaces
#     it on Yes (keys typed into its windows with xdotool);
#   - a DLL held by a running player (dsp_host playing it) is left as it was
#     and the installer and the uninstaller exit 3;
#   - the uninstaller removes the DLL, itself and its own entry, and keeps
#     plugin.ini and the player.
# Usage: installer_wine.sh BIN_DIR (a tree's bin folder: installer, DLL, dsp_host.exe)
set -euo pipefail
bin=$(cd "${1:?usage: installer_wine.sh BIN_DIR}" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native_bin=$(cd "$bin/../.." && pwd)/native/bin
# One virtual X server for the whole run, in case a dialog shows after all.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

wine=$root/cmake/wine-run.sh
setup=$bin/dsp_tesmar-setup.exe
dll=$bin/dsp_tesmar.dll
# The player's own conventions, written out here so that the installer's
# names are checked against them rather than against themselves.
player_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp'
own_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\dsp_tesmar'
for f in "$setup" "$dll" "$bin/dsp_host.exe" "$native_bin/demo_clip"; do
  [ -f "$f" ] || { echo "installer_wine.sh: no $f" >&2; exit 1; }
done

# The project's one condition wait; 120 s covers a cold start of 32-bit Wine under
# emulation on a busy machine, and only a real fault takes longer.
source "$root/tools/desktop/virtual_desktop.sh"
wait_for() { wait_until "$virtual_desktop_bound" eval "$1"; }

tmp=$(mktemp -d)
default_player=
trap 'reg_clean; rm -rf "$tmp" ${default_player:+"$default_player"}' EXIT
fail=0
bad() { echo "installer_wine.sh: $*" >&2; fail=1; }
win_path() { local p=${1//\//\\}; echo "Z:$p"; }
reg() { "$wine" reg "$@" /reg:32 >/dev/null 2>&1; }
reg_clean() {
  reg delete "$player_key" /f || true
  reg delete "$own_key" /f || true
}
set_entry() { reg add "$player_key" /v UninstallString /d "$1" /f; }
run_setup() { local rc=0; "$wine" "$setup" /S "$@" >/dev/null 2>&1 || rc=$?; echo $rc; }
# A player installation: its program and an empty Plugins folder.
make_player() { mkdir -p "$1/Plugins"; : >"$1/winamp.exe"; }
has_new_dll() { cmp -s "$1/dsp_tesmar.dll" "$dll"; }
# A copy of the built DLL whose version resource claims MAJOR.MINOR.0.0: the
# installer compares that fixed file version.
dll_claiming() {
  python3 -c 'import struct, sys
dll = bytearray(open(sys.argv[1], "rb").read())
at = dll.index(b"\xbd\x04\xef\xfe")  # the fixed version information
dll[at + 8:at + 16] = struct.pack("<II", int(sys.argv[3]) << 16 | int(sys.argv[4]), 0)
open(sys.argv[2], "wb").write(dll)' "$dll" "$1" "$2" "$3"
}

# The player's default folder inside this prefix.
program_files=$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion' /v ProgramFilesDir /reg:32 |
  tr -d '\r' | sed -n 's/.*REG_SZ *//p')
default_player=$("$wine" winepath -u "$program_files\\Winamp" | tr -d '\r')
[ -n "$program_files" ] && [ -n "$default_player" ] || { echo "installer_wine.sh: no Program Files folder in the prefix" >&2; exit 1; }
rm -rf "$default_player"
reg_clean

# --- finding the player ------------------------------------------------------------
a="$tmp/Player A"   # a space, as under Program Files
rc=$(run_setup)
[ "$rc" = 2 ] || bad "no uninstall entry and no default folder: exit $rc, expected 2"

# The entry as the player's installer writes it: quoted, with an argument.
set_entry "\"$(win_path "$a")\\UninstWA.exe\" /x"
mkdir -p "$a/Plugins"
rc=$(run_setup)
[ "$rc" = 2 ] || bad "entry names a folder without winamp.exe: exit $rc, expected 2"
[ ! -e "$a/Plugins/dsp_tesmar.dll" ] || bad "copied the DLL into a folder without winamp.exe"

# An older copy of the plug-in and the settings of it and another plug-in.
make_player "$a"
echo "an older build" >"$a/Plugins/dsp_tesmar.dll"
printf '[other_plugin]\r\nkey=1\r\n[dsp_tesmar]\r\nbass=50\r\n' >"$a/Plugins/plugin.ini"
cp "$a/Plugins/plugin.ini" "$tmp/plugin.ini.before"
for run in first second; do
  rc=$(run_setup)
  [ "$rc" = 0 ] || bad "$run install exited $rc"
  has_new_dll "$a/Plugins" || bad "$run install: Plugins\\dsp_tesmar.dll is not the built DLL"
  [ -f "$a/Plugins/dsp_tesmar-uninstall.exe" ] || bad "$run install wrote no uninstaller"
done
[ ! -e "$a/Plugins/dsp_tesmar.dll.new" ] || bad "install left its temporary copy"
cmp -s "$a/Plugins/plugin.ini" "$tmp/plugin.ini.before" || bad "install changed plugin.ini"

# Over a newer version a silent run keeps it; over an older one it upgrades.
dll_claiming "$tmp/newer.dll" 65535 0
cp "$tmp/newer.dll" "$a/Plugins/dsp_tesmar.dll"
rc=$(run_setup)
[ "$rc" = 4 ] || bad "over a newer version: exit $rc, expected 4"
cmp -s "$a/Plugins/dsp_tesmar.dll" "$tmp/newer.dll" || bad "the newer version was replaced"
[ ! -e "$a/Plugins/dsp_tesmar.dll.new" ] || bad "over a newer version: temporary copy left behind"
dll_claiming "$a/Plugins/dsp_tesmar.dll" 0 9
rc=$(run_setup)
[ "$rc" = 0 ] && has_new_dll "$a/Plugins" || bad "over an older version (0.9): not upgraded (exit $rc)"

# The same with the installer's pages: Install on the folder page, then the
# question, which must come before anything is replaced; Yes replaces.
setup_windows() { xdotool search --onlyvisible --name '^Tesmar DSP .* Setup' 2>/dev/null || true; }
press() { xdotool windowfocus --sync "$1" key "$2" 2>/dev/null || true; }
cp "$tmp/newer.dll" "$a/Plugins/dsp_tesmar.dll"
{ rc=0; timeout -k 5 300 "$wine" "$setup" >/dev/null 2>&1 || rc=$?; echo $rc >"$tmp/asked.rc"; } &
asked_run=$!
if wait_for '[ -n "$(setup_windows)" ]'; then
  main_window=$(setup_windows | head -1)
  press "$main_window" Return
  if wait_for '[ "$(setup_windows | wc -l)" -ge 2 ]'; then
    cmp -s "$a/Plugins/dsp_tesmar.dll" "$tmp/newer.dll" || bad "the newer version was replaced before the question"
    press "$(setup_windows | grep -vx "$main_window" | head -1)" Return  # Yes, the default
    wait_for 'has_new_dll "$a/Plugins"' || bad "Yes to the question did not install the older version"
  else
    bad "installing over a newer version asked nothing"
  fi
  # Past the finish page until the installer has ended.
  wait_for '[ -f "$tmp/asked.rc" ] || { press "$(setup_windows | head -1)" Return; false; }' || true
else
  bad "the installer with its pages showed no window"
fi
wait $asked_run
[ "$(cat "$tmp/asked.rc" 2>/dev/null)" = 0 ] || bad "installer with its pages: exit $(cat "$tmp/asked.rc" 2>/dev/null), expected 0"
"$wine" reg query "$own_key" /v UninstallString /reg:32 2>/dev/null | grep -q 'Player A\\Plugins\\dsp_tesmar-uninstall.exe' ||
  bad "no uninstall entry of our own naming the uninstaller in Plugins"

# A plain path in the entry; then /D= over it. (/D= takes no quotes, and Wine
# quotes an argument with a space: that folder has none.)
b="$tmp/Player B"
c="$tmp/PlayerC"
make_player "$b"
make_player "$c"
set_entry "$(win_path "$b")\\UninstWA.exe"
rc=$(run_setup)
[ "$rc" = 0 ] && has_new_dll "$b/Plugins" || bad "plain uninstall path: not installed into $b (exit $rc)"
rm "$b/Plugins/dsp_tesmar.dll"
rc=$(run_setup "/D=$(win_path "$c")")
[ "$rc" = 0 ] && has_new_dll "$c/Plugins" || bad "/D= install did not land in $c (exit $rc)"
[ ! -e "$b/Plugins/dsp_tesmar.dll" ] || bad "/D= install went to the registry's folder as well"

# No entry: the default folder under the 32-bit Program Files.
reg delete "$player_key" /f
make_player "$default_player"
rc=$(run_setup)
[ "$rc" = 0 ] && has_new_dll "$default_player/Plugins" || bad "default folder $program_files\\Winamp: not installed there (exit $rc)"

# --- the DSP plug-in folder from winamp.ini --------------------------------------------
# DSPDir absolute, relative to the player's folder, and naming a missing folder.
mkdir -p "$a/DSP" "$b/MyDSP"
printf '[Winamp]\r\nDSPDir=%s\r\n' "$(win_path "$a/DSP")" >"$a/winamp.ini"
printf '[Winamp]\r\nDSPDir=MyDSP\r\n' >"$b/winamp.ini"
printf '[Winamp]\r\nDSPDir=%s\r\n' "$(win_path "$c/Gone")" >"$c/winamp.ini"
set_entry "\"$(win_path "$a")\\UninstWA.exe\" /x"
rc=$(run_setup)
[ "$rc" = 0 ] && has_new_dll "$a/DSP" && [ -f "$a/DSP/dsp_tesmar-uninstall.exe" ] ||
  bad "DSPDir: DLL and uninstaller not in $a/DSP (exit $rc)"
set_entry "$(win_path "$b")\\UninstWA.exe"
rc=$(run_setup)
[ "$rc" = 0 ] && has_new_dll "$b/MyDSP" || bad "relative DSPDir: not installed into $b/MyDSP (exit $rc)"
rm "$c/Plugins/dsp_tesmar.dll"
rc=$(run_setup "/D=$(win_path "$c")")
[ "$rc" = 0 ] && has_new_dll "$c/Plugins" && [ ! -e "$c/Gone" ] ||
  bad "DSPDir naming a missing folder: not installed into Plugins (exit $rc)"

# --- a DLL in use ------------------------------------------------------------------
# The player stand-in plays from c's Plugins folder for 40 s. Once "configure"
# has stored gui=1 the DLL is loaded; the installer and the uninstaller then
# run while it plays. Each Wine run waits for every process of the prefix, so
# their results come once playback has ended by itself.
"$native_bin/demo_clip" "$tmp/long.wav" --frames $((90 * 44100))
printf '[dsp_tesmar]\r\ngui=0\r\n' >"$c/Plugins/plugin.ini"
inode=$(stat -c %i "$c/Plugins/dsp_tesmar.dll")
mkfifo "$tmp/commands"
"$wine" "$bin/dsp_host.exe" play "$(win_path "$tmp/long.wav")" "$(win_path "$tmp/played.wav")" --realtime \
  --plugin "$(win_path "$c/Plugins/dsp_tesmar.dll")" <"$tmp/commands" >/dev/null 2>&1 &
player=$!
exec 7>"$tmp/commands"
echo configure >&7
if wait_for "grep -q '^gui=1' \"\$c/Plugins/plugin.ini\""; then
  run_setup "/D=$(win_path "$c")" >"$tmp/setup.rc" &
  setup_run=$!
  # _?= runs it in place, so its exit code is its own.
  { rc=0; "$wine" "$c/Plugins/dsp_tesmar-uninstall.exe" /S "_?=$(win_path "$c/Plugins")" >/dev/null 2>&1 || rc=$?
    echo $rc >"$tmp/uninstall.rc"; } &
  uninstall_run=$!
  wait $setup_run $uninstall_run
  [ "$(cat "$tmp/setup.rc")" = 3 ] || bad "DLL in use: install exited $(cat "$tmp/setup.rc"), expected 3"
  [ "$(cat "$tmp/uninstall.rc")" = 3 ] || bad "DLL in use: uninstall exited $(cat "$tmp/uninstall.rc"), expected 3"
  [ "$(stat -c %i "$c/Plugins/dsp_tesmar.dll" 2>/dev/null)" = "$inode" ] && has_new_dll "$c/Plugins" ||
    bad "DLL in use was replaced or removed"
  [ ! -e "$c/Plugins/dsp_tesmar.dll.new" ] || bad "DLL in use: temporary copy left behind"
  "$wine" reg query "$own_key" /reg:32 >/dev/null 2>&1 || bad "DLL in use: the uninstaller removed its entry"
else
  bad "the player stand-in did not load the plug-in"
fi
exec 7>&-
wait $player || bad "the player stand-in exited $?"

# --- uninstall ------------------------------------------------------------------------
# The uninstaller copies itself away and returns at once: wait for its work.
"$wine" "$a/Plugins/dsp_tesmar-uninstall.exe" /S >/dev/null 2>&1 || bad "uninstaller exited non-zero"
wait_for '[ ! -e "$a/Plugins/dsp_tesmar.dll" ] && [ ! -e "$a/Plugins/dsp_tesmar-uninstall.exe" ]' || true
[ ! -e "$a/Plugins/dsp_tesmar.dll" ] || bad "uninstaller left dsp_tesmar.dll"
[ ! -e "$a/Plugins/dsp_tesmar-uninstall.exe" ] || bad "uninstaller left itself"
cmp -s "$a/Plugins/plugin.ini" "$tmp/plugin.ini.before" || bad "uninstaller changed or removed plugin.ini"
[ -f "$a/winamp.exe" ] && [ -f "$a/winamp.ini" ] || bad "uninstaller touched the player"
has_new_dll "$a/DSP" || bad "uninstaller in Plugins removed the copy in the DSP folder"
if "$wine" reg query "$own_key" /reg:32 >/dev/null 2>&1; then bad "uninstall entry left behind"; fi

[ $fail -eq 0 ] && echo "installer_wine.sh: find, refuse, install, upgrade, keep newer or ask, /D=, DSPDir, in use, uninstall as expected"
exit $fail
