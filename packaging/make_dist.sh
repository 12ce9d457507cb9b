#!/usr/bin/env bash
# Assembles the release package dsp_tesmar-VERSION.zip in OUT_DIR from a
# 32-bit tree's bin folder: the DLL, the installer, the user README, the
# license and the response plot of the default settings (docs/response.png),
# in a folder of the same name, with Windows line ends in the texts.
# Usage: make_dist.sh BIN_DIR OUT_DIR
set -euo pipefail
bin=${1:?usage: make_dist.sh BIN_DIR OUT_DIR}
out=${2:?usage: make_dist.sh BIN_DIR OUT_DIR}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=$(tr -d ' \r\n' <"$root/VERSION")
name=dsp_tesmar-$version

for f in dsp_tesmar.dll dsp_tesmar-setup.exe; do
  [ -f "$bin/$f" ] || { echo "make_dist.sh: no $bin/$f (build the 32-bit tree first)" >&2; exit 1; }
done
# Only the 32-bit DLL goes to users.
if ! i686-w64-mingw32-objdump -f "$bin/dsp_tesmar.dll" 2>/dev/null | grep -q 'file format pei-i386'; then
  echo "make_dist.sh: $bin/dsp_tesmar.dll is not a 32-bit DLL" >&2; exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"; [ -z "${zip:-}" ] || rm -f "$zip.part"' EXIT
mkdir "$stage/$name"
cp "$bin/dsp_tesmar.dll" "$bin/dsp_tesmar-setup.exe" "$stage/$name/"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$root/packaging/README.txt" >"$stage/$name/README.txt"
sed -e 's/$/\r/' "$root/LICENSE" >"$stage/$name/LICENSE.txt"
cp "$root/docs/response.png" "$stage/$name/response.png"

mkdir -p "$out"
zip=$(cd "$out" && pwd)/$name.zip
rm -f "$zip.part"
# Fixed dates and order: the same inputs give the same zip, byte for byte.
(cd "$stage" && python3 - "$zip.part" "$name" <<'PY'
import sys, zipfile
out, name = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w") as z:
    for f in ("README.txt", "LICENSE.txt", "response.png", "dsp_tesmar.dll", "dsp_tesmar-setup.exe"):
        info = zipfile.ZipInfo(f"{name}/{f}", date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        with open(f"{name}/{f}", "rb") as src:
            z.writestr(info, src.read(), compresslevel=9)
PY
)
mv "$zip.part" "$zip"
echo "$zip"
