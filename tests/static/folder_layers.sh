#!/usr/bin/env bash
# Folders include each other in one direction only: the includes between the
# product's folders, and between the parts of dsp_host, form graphs without a
# loop, so each folder can be read, built and tested with only the ones below it.
# Usage: folder_layers.sh [BIN_DIR]   (the folder is not used)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
status=0

# layers PREFIX FOLDER...: the FOLDERs (below PREFIX) and the includes among them.
layers() {
  local prefix=$1 folder target edges order
  local name=${prefix:-product/}
  shift
  edges=$(for folder in "$@"; do
    grep -rhoE "^#include \"$prefix[a-z_]+/" "$prefix$folder" --include='*.h' --include='*.cpp' --include='*.rc' |
      sed -E "s|^#include \"$prefix([a-z_]+)/|\\1|" | sort -u |
      while read -r target; do
        [ "$target" != "$folder" ] && case " $* " in *" $target "*) echo "$folder $target" ;; esac
      done
  done)
  if ! order=$(echo "$edges" | tsort 2>&1) || grep -q 'loop' <<<"$order"; then
    echo "FAIL: these folders of $name include each other in a circle:" \
      $(sed -n 's/^tsort: \([a-z_]*\)$/\1/p' <<<"$order")
    status=1
  else
    echo "ok: the folders of $name from the top down: $(echo "$order" | tr '\n' ' ')"
  fi
}

layers "" host settings dsp ui surfaces resources plugins lv2ui
layers tools/dsp_host/ validator checks check_tools player instruments
exit $status
