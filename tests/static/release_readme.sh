#!/usr/bin/env bash
# The facts packaging/README.txt (the release package's README) tells users,
# against the one place each is decided:
#   - the settings keys and their defaults, both ways (settings/slider_settings.h,
#     the read_setting calls of host/ and ui/), the slider labels, the section;
#   - the settings files: plugin.ini beside the DLL (settings/settings_rules.h)
#     and the per-user one (settings/settings_file.cpp), and the save delay
#     (ui/window_settings.h);
#   - the files it names: those of the release zip (packaging/make_dist.sh),
#     the uninstaller and plugin.ini, and every file of the zip is named;
#   - the installer's exit codes, both ways, and its administrator rights
#     (installer/dsp_tesmar.nsi);
#   - the oldest Windows that runs the DLL: the newest Windows among the
#     functions below that the DLL imports; from the 32-bit tree's DLL when
#     BIN_DIR holds it, else from the calls in the DLL's sources (functions
#     looked up by name at run time are optional, and not counted).
# Usage: release_readme.sh [BIN_DIR]
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bin=${1:-}
readme=$root/packaging/README.txt
nsi=$root/installer/dsp_tesmar.nsi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# The lines of README.txt after the one matching $1, up to the blank line
# that ends them.
block_after() {
  awk -v start="$1" '$0 ~ start { on = 1; next } on && /^[[:space:]]*$/ { if (seen) exit; next } on { seen = 1; print }' "$readme"
}

# --- settings keys and defaults -------------------------------------------------
expected=$( (
  grep -o 'TESMAR_SLIDER("[a-z_]*", *[0-9]*' "$root/settings/slider_settings.h" |
    sed 's/TESMAR_SLIDER("\([a-z_]*\)", *\([0-9]*\)/\1 \2/'
  key=$(sed -n 's/.*vbass_enable_key = "\([a-z_]*\)".*/\1/p' "$root/settings/slider_settings.h")
  echo "$key $(sed -n 's/.*default_vbass_enable = \([0-9]*\);.*/\1/p' "$root/settings/slider_settings.h")"
  cat "$root"/host/*.cpp "$root"/ui/*.cpp | grep -o 'read_setting("[a-z_]*", *[0-9-]*)' |
    sed 's/read_setting("\([a-z_]*\)", *\([0-9-]*\))/\1 \2/'
) | sort -u)
told=$(block_after '^ +Key +Default +Meaning' | awk '/^  [a-z_]+ +-?[0-9]+ / { print $1, $2 }' | sort -u)
if [ "$(wc -l <<<"$expected")" -lt 11 ]; then
  fail "found only these keys in the sources: $(tr '\n' ',' <<<"$expected")"
elif [ "$expected" = "$told" ]; then
  pass "the keys and defaults table: $(tr '\n' ',' <<<"$told")"
else
  fail "keys and defaults: the sources give [$(tr '\n' ',' <<<"$expected")], README.txt [$(tr '\n' ',' <<<"$told")]"
fi
labels=$(grep -o 'TESMAR_SLIDER("[a-z_]*", *[0-9]*, *"[^"]*"' "$root/settings/slider_settings.h" |
  sed 's/.*"\([^"]*\)"$/\1/')
[ "$(wc -l <<<"$labels")" -eq 7 ] || fail "found these slider labels in the sources: $(tr '\n' ',' <<<"$labels")"
while read -r label; do
  grep -qF "$label" "$readme" || fail "the slider label \"$label\" is not in README.txt"
done <<<"$labels"
section=$(sed -n 's/.*settings_section\[\] = "\([a-z_]*\)".*/\1/p' "$root/settings/slider_settings.h")
grep -qF "[$section]" "$readme" && pass "the section [$section]" || fail "README.txt never names the section [$section]"

# --- the settings files and when they are saved ------------------------------------
beside=$(sed -n 's/.*file_name\[\] = "\\\\\([^"]*\)".*/\1/p' "$root/settings/settings_rules.h")
grep -q 'FOLDERID_RoamingAppData' "$root/settings/settings_file.cpp" || fail "the per-user file is no longer under %APPDATA%"
folders=$(sed -n 's/.*per_user_folders\[\] = {\(.*\)};.*/\1/p' "$root/settings/settings_file.cpp" |
  grep -o 'L"[^"]*"' | sed 's/^L"\\\\//; s/"$//' | paste -sd'\\' -)
file=$(sed -n 's/.*per_user_file = L"\\\\\([^"]*\)".*/\1/p' "$root/settings/settings_file.cpp")
per_user="%APPDATA%\\$folders\\$file"
# README.txt calls both files plugin.ini.
if [ -z "$beside" ] || [ "$file" != "$beside" ] || [ -z "$folders" ]; then
  fail "the settings files' names in the sources changed: '$beside', '$per_user'"
elif grep -qF "$per_user" "$readme"; then
  pass "the per-user file $per_user"
else
  fail "README.txt does not name the per-user file $per_user"
fi
# Every %APPDATA% path it names is that file or one of its folders.
while read -r path; do
  case "$per_user" in "$path" | "$path"\\*) ;; *) fail "README.txt names $path, not $per_user or its folder" ;; esac
done < <(grep -o '%APPDATA%[^ ,;:)]*' "$readme" | sed 's/\.$//')
delay_ms=$(sed -n 's/.*settings_save_delay_ms = \([0-9]*\);.*/\1/p' "$root/ui/window_settings.h")
saved_after=$([ "$delay_ms" = 1000 ] && echo "a second" || echo "$((delay_ms / 1000)) seconds")
tr '\n' ' ' <"$readme" | tr -s ' ' | grep -q "saved about $saved_after after" &&
  pass "a change is saved about $saved_after after" ||
  fail "README.txt does not say a change is saved about $saved_after after it ($delay_ms ms)"

# --- the files it names ---------------------------------------------------------------
zipped=$(grep -o 'for f in ("[^)]*)' "$root/packaging/make_dist.sh" | grep -o '"[^"]*"' | tr -d '"')
uninstaller=$(sed -n 's/^!define UNINSTALLER "\([^"]*\)"/\1/p' "$nsi")
known=$(printf '%s\n' $zipped "$uninstaller" "$beside")
while read -r name; do
  grep -qxF "$name" <<<"$known" || fail "README.txt names $name, which is neither in the zip nor made by the plug-in"
done < <(grep -oE '[A-Za-z0-9_.-]+\.(dll|exe|png|txt|ini)' "$readme" | sort -u)
for name in $zipped; do
  [ "$name" = README.txt ] || grep -qF "$name" "$readme" || fail "README.txt does not name $name of the zip"
done
[ -n "$zipped" ] && [ -n "$uninstaller" ] && pass "the file names: $(tr '\n' ' ' <<<"$known")"

# --- the installer --------------------------------------------------------------------------
codes=$( (echo 0; sed -n 's/^!define EXIT_[A-Z_]* \([0-9]*\)$/\1/p' "$nsi") | sort -n | tr '\n' ' ')
listed=$(block_after 'exit codes:' | awk '/^  [0-9]+  / { print $1 }' | sort -n | tr '\n' ' ')
[ "$codes" = "$listed" ] && pass "the installer's exit codes: $codes" ||
  fail "exit codes: the installer has [$codes], README.txt lists [$listed]"
if grep -q '^RequestExecutionLevel admin' "$nsi"; then
  grep -q 'administrator rights' "$readme" && pass "the installer asks for administrator rights" ||
    fail "the installer asks for administrator rights; README.txt does not say so"
fi

# --- the oldest Windows ---------------------------------------------------------------------
# Functions newer than Windows XP, by the Windows that brought them.
since_windows=(
  "Vista: SHGetKnownFolderIDList SHGetKnownFolderPath SHGetPathFromIDListEx CompareStringOrdinal
   CompareStringEx AcquireSRWLockExclusive ReleaseSRWLockExclusive AcquireSRWLockShared ReleaseSRWLockShared
   InitializeSRWLock InitOnceExecuteOnce InitializeConditionVariable SleepConditionVariableCS
   SleepConditionVariableSRW WakeConditionVariable WakeAllConditionVariable GetTickCount64 CreateEventExW
   CreateMutexExW GetFinalPathNameByHandleW GetFileInformationByHandleEx SetFileInformationByHandle
   LocaleNameToLCID LCIDToLocaleName FlsAlloc SetProcessDPIAware ChangeWindowMessageFilter"
  "7: TryAcquireSRWLockExclusive TryAcquireSRWLockShared ChangeWindowMessageFilterEx"
  "8: GetSystemTimePreciseAsFileTime CreateFile2"
  "8.1: GetDpiForMonitor SetProcessDpiAwareness"
  "10: SetThreadDpiAwarenessContext GetDpiForWindow GetDpiForSystem GetWindowDpiAwarenessContext
   GetAwarenessFromDpiAwarenessContext AdjustWindowRectExForDpi GetSystemMetricsForDpi")
dll=$bin/dsp_tesmar.dll
if [ -n "$bin" ] && [ -f "$dll" ]; then
  used=$(i686-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/ { on = 1; next } on && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }')
  from="the DLL's imports"
else
  used=$(cat "$root"/{host,ui,settings,surfaces,dsp}/*.{h,cpp} 2>/dev/null | grep -oE '(^|[^A-Za-z0-9_"])[A-Z][A-Za-z0-9]+[[:space:]]*\(' |
    grep -oE '[A-Z][A-Za-z0-9]+')
  from="the DLL's sources"
fi
oldest=XP
reason="nothing newer"
for entry in "${since_windows[@]}"; do
  for function in ${entry#*:}; do
    grep -qxF "$function" <<<"$used" && { oldest=${entry%%:*}; reason=$function; }
  done
done
grep -q "Windows $oldest or later" "$readme" && pass "Windows $oldest or later ($reason, in $from)" ||
  fail "the DLL needs Windows $oldest or later ($reason, in $from); README.txt says $(grep -o 'Windows [^ ]* or later' "$readme")"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
