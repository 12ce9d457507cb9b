#!/usr/bin/env bash
# Instructions, branches and simulated mispredicted branches per frame inside
# process_samples (its cosine included), counted by callgrind: repeatable on a
# noisy machine where timings are not. The silence rows count the second half
# of a run whose first half is loud noise: the tail after the music stops.
#   bench/callgrind_processor.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/native}/bin
driver=$bin/processor_driver
[ -x "$driver" ] || { echo "callgrind_processor: $driver is missing (build the native tree)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "callgrind_processor: valgrind is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds=4
count() {  # count EBS [silent] -> "frames Ir Bc Bcm Bi Bim"
  local frames
  frames=$("$driver" "$1" $seconds ${2:-} | awk '{print $1}')
  valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file="$work/out" \
    --toggle-collect='process_samples*' "$driver" "$1" $seconds ${2:-} >/dev/null 2>&1
  echo "$frames $(awk '/^totals:/ {print $2, $3, $4, $5, $6}' "$work/out")"
}

printf '%-22s %12s %15s %18s\n' case instr/frame branches/frame mispredicts/frame
for ebs in 0 1; do
  state=$([ $ebs = 1 ] && echo on || echo off)
  read -r frames ir bc bcm bi bim < <(count $ebs)
  read -r _ sir sbc sbcm sbi sbim < <(count $ebs silent)
  awk -v f="$frames" -v s="EBS $state, loud" -v t="EBS $state, silence tail" \
    -v ir="$ir" -v b="$((bc + bi))" -v m="$((bcm + bim))" \
    -v sir="$sir" -v sb="$((sbc + sbi))" -v sm="$((sbcm + sbim))" 'BEGIN {
      printf "%-22s %12.1f %15.2f %18.4f\n", s, ir / f, b / f, m / f
      h = f / 2
      printf "%-22s %12.1f %15.2f %18.4f\n", t, (sir - ir / 2) / h, (sb - b / 2) / h, (sm - m / 2) / h
    }'
done
