#!/usr/bin/env bash
# The committed skin images are what the generator draws today (so nobody
# edits a PNG by hand and loses it on the next run), and they pass the
# generator's own checks: 8-bit RGB, exact sizes, grooves and labels where
# the controls are. Usage: skin_images.sh [BIN_DIR]; the layout comes from the
# native tree beside BIN_DIR's tree.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
py=/usr/bin/python3   # Debian's, which has python3-pil
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The layout facts come from the native tree the build made beside this one.
builds=$(dirname "$(dirname "${1:-$root/build/win32/bin}")")
export TESMAR_FACTS=${TESMAR_FACTS:-$builds/native/bin/tesmar_facts.txt}

"$py" "$root/tools/skin/check_skin.py" "$root/resources"
"$py" "$root/tools/skin/draw_skin.py" --out "$tmp/resources" --sheet "$tmp/sheet.png"
fail=0
for f in "$tmp"/resources/*.png; do
  name=$(basename "$f")
  cmp -s "$f" "$root/resources/$name" || { echo "skin_images.sh: resources/$name differs from the generator's output (re-run tools/skin/draw_skin.py and commit)" >&2; fail=1; }
done
cmp -s "$tmp/sheet.png" "$root/docs/skin-contact-sheet.png" \
  || { echo "skin_images.sh: docs/skin-contact-sheet.png differs from the generator's output (re-run tools/skin/draw_skin.py and commit)" >&2; fail=1; }
exit $fail
