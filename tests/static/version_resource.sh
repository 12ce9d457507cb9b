#!/usr/bin/env bash
# The version the shipped files show in their properties and the installer
# compares: dsp_tesmar.dll and dsp_tesmar-setup.exe each carry a version
# resource whose fixed file and product versions are VERSION as four numbers,
# whose strings give VERSION, a description, the copyright and the file's own
# name, and the DLL's is marked as a DLL.
# Usage: version_resource.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: version_resource.sh BIN_DIR}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(tr -d ' \r\n' <"$root/VERSION")
four=$version
while [ "$(tr -cd . <<<"$four" | wc -c)" -lt 3 ]; do four=$four.0; done
fail=0
bad() { echo "version_resource.sh: $*" >&2; fail=1; }

# The string after KEY in the resource's string table.
string_value() { strings -el -n 1 "$1" | awk -v key="$2" 'found { print; exit } $0 == key { found = 1 }'; }

# COUNT 32-bit words of the fixed part from WORD (0: file version, high and
# low; 2: product version; 7: file type).
fixed_words() {
  local at
  at=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$1" | head -1 | cut -d: -f1)
  [ -n "$at" ] || return 1
  od -An -tu4 -j $((at + 8 + 4 * $2)) -N $((4 * $3)) "$1" | tr -s ' ' '\n' | sed '/^$/d'
}
as_version() { local hi=$1 lo=$2; echo "$((hi >> 16)).$((hi & 65535)).$((lo >> 16)).$((lo & 65535))"; }

check() {
  local file=$1 description=$2 type=$3 res words
  res=$(mktemp)
  if ! wrestool -x -R --type=16 "$bin/$file" >"$res" 2>/dev/null || [ ! -s "$res" ]; then
    bad "$file has no version resource"
    rm -f "$res"
    return
  fi
  mapfile -t words < <(fixed_words "$res" 0 4)
  if [ ${#words[@]} -ne 4 ]; then
    bad "$file: no fixed version information"
  else
    [ "$(as_version "${words[0]}" "${words[1]}")" = "$four" ] ||
      bad "$file: fixed file version $(as_version "${words[0]}" "${words[1]}"), want $four"
    [ "$(as_version "${words[2]}" "${words[3]}")" = "$four" ] ||
      bad "$file: fixed product version $(as_version "${words[2]}" "${words[3]}"), want $four"
  fi
  [ -z "$type" ] || [ "$(fixed_words "$res" 7 1)" = "$type" ] || bad "$file: file type $(fixed_words "$res" 7 1), want $type"
  local key want got
  while IFS='|' read -r key want; do
    got=$(string_value "$res" "$key")
    [ "$got" = "$want" ] || bad "$file: $key is '$got', want '$want'"
  done <<EOF2
FileVersion|$version
ProductVersion|$version
ProductName|Tesmar DSP
FileDescription|$description
LegalCopyright|Copyright (c) 2026 The Tesmar developers
OriginalFilename|$file
EOF2
  rm -f "$res"
}

check dsp_tesmar.dll "Tesmar DSP effect plug-in" 2  # 2: VFT_DLL
check dsp_tesmar-setup.exe "Tesmar DSP plug-in installer" ""

[ $fail -eq 0 ] && echo "version_resource.sh: DLL and installer carry version $version ($four)"
exit $fail
