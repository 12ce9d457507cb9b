#!/usr/bin/env bash
# The shipped DLL carries exactly the twelve skin images (type "PNG",
# language 1033, byte for byte the committed files), the two dialog
# templates, whose bytes give the windows their style, size and font, and one
# version resource (its contents: version_resource.sh).
# Usage: resources.sh BIN_DIR
set -euo pipefail
bin=${1:?usage: resources.sh BIN_DIR}
dll=$bin/dsp_tesmar.dll
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fail=0
bad() { echo "resources.sh: $*" >&2; fail=1; }

[ -f "$dll" ] || { echo "resources.sh: no $dll" >&2; exit 1; }
listing=$(wrestool -l "$dll")

# Every resource of the DLL, as "type name language", sorted.
found=$(sed -n "s/^--type=\\('\\?\\)\\([^' ]*\\)'\\? --name=\\([^ ]*\\) --language=\\([0-9]*\\).*/\\2 \\3 \\4/p" \
  <<<"$listing" | sort)
want=$(printf '%s\n' "5 101 1033" "5 121 1033" "16 1 1033" \
  "PNG 111 1033" "PNG 112 1033" "PNG 113 1033" "PNG 114 1033" "PNG 115 1033" "PNG 116 1033" \
  "PNG 117 1033" "PNG 118 1033" "PNG 119 1033" "PNG 122 1033" "PNG 123 1033" "PNG 124 1033" | sort)
if [ "$found" != "$want" ]; then
  bad "resources differ from the expected set:"
  diff <(echo "$want") <(echo "$found") >&2 || true
fi

# Each image is the committed file, unchanged.
declare -A files=([111]=background [112]=knob [113]=close [114]=close_pressed [115]=about
  [116]=about_pressed [117]=ebs_on [118]=ebs_pressed [119]=ebs_off [122]=about_panel
  [123]=donate [124]=donate_pressed)
for id in "${!files[@]}"; do
  wrestool -x -R --type=PNG --name="$id" "$dll" | cmp -s - "$root/resources/${files[$id]}.png" \
    || bad "PNG $id is not resources/${files[$id]}.png"
done

# Extended dialog templates: version 1, signature 0xFFFF, help id 0, no
# extended style, the style word, no controls, (0, 0) 186 x 95 units, no
# menu, the default class, an empty title, then 8 pt weight 400, not
# italic, charset 1, "MS Shell Dlg".
template() {
  local style=$1
  printf '0100ffff 00000000 00000000 %s 0000 0000 0000 ba00 5f00 0000 0000 0000 0800 9001 00 01' "$style"
  printf 'MS Shell Dlg' | iconv -f ASCII -t UTF-16LE | od -An -tx1 | tr -d ' \n'
  printf '0000'
}
check_dialog() {
  local id=$1 style=$2 got want
  got=$(wrestool -x -R --type=5 --name="$id" "$dll" | od -An -tx1 | tr -d ' \n')
  want=$(template "$style" | tr -d ' ')
  [ "$got" = "$want" ] || bad "dialog $id bytes $got, want $want"
}
check_dialog 101 48000880   # 0x80080048: popup, system menu, set font, fixed system
check_dialog 121 48080880   # 0x80080848: the same, centred

[ $fail -eq 0 ] && echo "resources.sh: 12 images, 2 templates and the version as expected"
exit $fail
