#!/usr/bin/env bash
# The product's folders include each other in one direction only: every
# folder's includes of another folder form a graph without a loop, so each
# folder can be read, built and tested with only the ones below it.
# Usage: folder_layers.sh [BIN_DIR]   (the folder is not used)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
folders="host settings dsp ui surfaces resources plugins"
edges=$(for folder in $folders; do
  grep -rhoE '^#include "[a-z_]+/' "$folder" --include='*.h' --include='*.cpp' --include='*.rc' |
    sed -E 's|^#include "([a-z_]+)/|\1|' | sort -u |
    while read -r target; do
      [ "$target" != "$folder" ] && case " $folders " in *" $target "*) echo "$folder $target" ;; esac
    done
done)
if ! order=$(echo "$edges" | tsort 2>&1) || grep -q 'loop' <<<"$order"; then
  echo "folder_layers.sh: these folders include each other in a circle:" \
    $(sed -n 's/^tsort: \([a-z_]*\)$/\1/p' <<<"$order") >&2
  exit 1
fi
echo "ok: folders from the top down: $(echo "$order" | tr '\n' ' ')"
