#!/usr/bin/env bash
# The shipped 32-bit installer and the release package, checked without
# running them: the installer is a 32-bit program carrying this tree's DLL
# and an uninstaller, stamped with the version; the zip holds exactly the
# DLL, the installer, the README (installing in five lines), the license and
# the response plot.
# Usage: installer_package.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: installer_package.sh BIN_DIR}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=$(tr -d ' \r\n' <"$root/VERSION")
setup=$bin/dsp_tesmar-setup.exe
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "installer_package.sh: $*" >&2; fail=1; }

[ -f "$setup" ] || { echo "installer_package.sh: no $setup" >&2; exit 1; }
i686-w64-mingw32-objdump -f "$setup" | grep -q 'file format pei-i386' || bad "installer is not a 32-bit program"

# The plug-in folder is found at install time, so the paths start with a variable;
# the DLL is written under a temporary name and renamed once complete.
paths=$(7z l -slt "$setup" | sed -n 's/^Path = //p' | grep -v '^\$PLUGINSDIR/' | tail -n +2)
listing=$(echo "$paths" | sed 's|^[^/]*/||' | sort)
want=$(printf '%s\n' dsp_tesmar-uninstall.exe dsp_tesmar.dll.new | sort)
[ "$listing" = "$want" ] || bad "installer installs [$listing], want [$want]"
7z e -y -o"$tmp/setup" "$setup" "$(echo "$paths" | grep 'dsp_tesmar.dll.new$')" >/dev/null
cmp -s "$tmp/setup/dsp_tesmar.dll.new" "$bin/dsp_tesmar.dll" || bad "installer carries another DLL than $bin/dsp_tesmar.dll"
strings -el -n 3 "$setup" | grep -qx "$version" || bad "installer's version resource lacks $version"

bash "$root/packaging/make_dist.sh" "$bin" "$tmp/dist" >/dev/null
zip=$tmp/dist/dsp_tesmar-$version.zip
[ -f "$zip" ] || { bad "no $zip"; exit 1; }
names=$(7z l -slt "$zip" | sed -n 's/^Path = //p' | tail -n +2 | sort)
want=$(printf "dsp_tesmar-$version/%s\n" LICENSE.txt README.txt response.png dsp_tesmar-setup.exe dsp_tesmar.dll | sort)
[ "$names" = "$want" ] || bad "zip holds [$names], want [$want]"
7z x -y -o"$tmp/unzip" "$zip" >/dev/null
dir=$tmp/unzip/dsp_tesmar-$version
cmp -s "$dir/dsp_tesmar.dll" "$bin/dsp_tesmar.dll" || bad "zip carries another DLL"
cmp -s "$dir/dsp_tesmar-setup.exe" "$setup" || bad "zip carries another installer"
grep -q "^Tesmar DSP $version"$'\r'"\$" "$dir/README.txt" || bad "README does not start with the version in Windows line ends"
grep -q '\[dsp_tesmar\]' "$dir/README.txt" || bad "README does not say where the settings live"
# The install section: both ways, in no more than five lines.
install=$(tr -d '\r' <"$dir/README.txt" | sed -n '/^Install/,/^$/p' | sed '1,2d;/^$/d')
[ "$(echo "$install" | wc -l)" -le 5 ] && echo "$install" | grep -q 'dsp_tesmar-setup.exe' &&
  echo "$install" | grep -q 'copy dsp_tesmar.dll' || bad "README's install section is not five lines with and without the installer"
cmp -s "$dir/response.png" "$root/docs/response.png" || bad "zip carries another response plot than docs/response.png"
grep -q 'Copyright (c) 2026 The Tesmar developers' "$dir/LICENSE.txt" || bad "LICENSE.txt lacks the copyright line"

[ $fail -eq 0 ] && echo "installer_package.sh: installer and dsp_tesmar-$version.zip as expected"
exit $fail
