#!/usr/bin/env bash
# The shipped 32-bit files, checked without running them: dsp_tesmar.dll and
# dsp_host.exe are PE32 i386, the DLL exports winampDSPGetHeader2 at ordinal 1 and
# nothing else, and both import only DLLs that every Windows installation has.
# Usage: host_pe_files.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
bin=$1
objdump=i686-w64-mingw32-objdump
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# System DLLs a user's machine always has; the runtime, libpng and zlib go inside our files.
system_dlls='^(kernel32|user32|gdi32|shell32|advapi32|msvcrt|winmm|comctl32|comdlg32|ole32|oleaut32|shlwapi|version|msimg32)\.dll$'
# The plug-in loads these only when a screen reader first asks, so that a host
# that never asks, and every load and unload, leaves them alone.
loaded_on_request='^(ole32|oleaut32|oleacc)\.dll$'

check_pe32() {
  local file=$1
  local header
  header=$($objdump -f "$file" 2>&1) || { fail "$file: not readable as PE: $header"; return; }
  if grep -q 'file format pei-i386' <<<"$header" && grep -q 'architecture: i386' <<<"$header"; then
    pass "$(basename "$file") is PE32 i386"
  else
    fail "$(basename "$file") is not PE32 i386: $(grep -m1 'file format' <<<"$header")"
  fi
}

check_imports() {
  local file=$1
  local dlls bad
  dlls=$($objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  bad=$(grep -Ev "$system_dlls" <<<"$dlls")
  if [ -z "$dlls" ]; then
    fail "$(basename "$file"): no import table found"
  elif [ -n "$bad" ]; then
    fail "$(basename "$file") imports non-system DLLs: $(tr '\n' ' ' <<<"$bad")"
  else
    pass "$(basename "$file") imports only system DLLs: $(tr '\n' ' ' <<<"$dlls")"
  fi
}

check_exports() {
  local file=$1 dump names entries base
  dump=$($objdump -p "$file")
  base=$(sed -n 's/^Ordinal Base[[:space:]]*//p' <<<"$dump")
  names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
  entries=$(sed -n '/^Export Address Table -- Ordinal Base/,/^$/p' <<<"$dump" | grep -o 'base\[ *[0-9]*\]' | tr -d 'base[] ')
  if [ "$names" != "winampDSPGetHeader2" ]; then
    fail "$(basename "$file") exports the names [$(tr '\n' ' ' <<<"$names")], not just winampDSPGetHeader2"
  elif [ "$base" != "1" ] || [ "$entries" != "1" ]; then
    fail "$(basename "$file") export ordinals: base $base, entries [$(tr '\n' ' ' <<<"$entries")]; expected one at 1"
  else
    pass "$(basename "$file") exports winampDSPGetHeader2 at ordinal 1 and nothing else"
  fi
}

for f in dsp_tesmar.dll dsp_host.exe; do
  [ -f "$bin/$f" ] || { fail "$bin/$f is missing"; continue; }
  check_pe32 "$bin/$f"
  check_imports "$bin/$f"
done
[ -f "$bin/dsp_tesmar.dll" ] && check_exports "$bin/dsp_tesmar.dll"
if [ -f "$bin/dsp_tesmar.dll" ]; then
  eager=$($objdump -p "$bin/dsp_tesmar.dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' |
    grep -E "$loaded_on_request")
  [ -z "$eager" ] && pass "dsp_tesmar.dll loads the accessibility library and COM only on request" ||
    fail "dsp_tesmar.dll imports $(tr '\n' ' ' <<<"$eager")at load"
fi
if file "$bin/dsp_tesmar.dll" | grep -q 'PE32 executable (DLL).*Intel 80386'; then
  pass "file(1) sees a 32-bit DLL"
else
  fail "file(1) says: $(file -b "$bin/dsp_tesmar.dll")"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
