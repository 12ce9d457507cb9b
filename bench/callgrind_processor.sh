#!/usr/bin/env bash
# Instructions and simulated mispredicted branches per frame inside
# modify_samples (its cosine included), counted by callgrind: repeatable on a
# noisy machine where timings are not.
#   bench/callgrind_processor.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/native}/bin
driver=$bin/processor_driver
[ -x "$driver" ] || { echo "callgrind_processor: $driver is missing (build the native tree)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds=4
printf '%-26s %14s %12s %14s\n' case instr/frame branches/frame mispredicts/frame
for run in "0 loud" "1 loud" "0 silent" "1 silent"; do
  set -- $run
  ebs=$1 kind=$2
  args=("$ebs" "$seconds")
  [ "$kind" = silent ] && args+=(silent)
  frames=$("$driver" "${args[@]}" | awk '{print $1}')
  valgrind --tool=callgrind --branch-sim=yes --callgrind-out-file="$work/out" \
    --toggle-collect='modify_samples*' "$driver" "${args[@]}" >/dev/null 2>&1
  # events: Ir Bc Bcm Bi Bim
  read -r ir bc bcm bi bim < <(awk '/^totals:/ {print $2, $3, $4, $5, $6}' "$work/out")
  label="EBS $([ "$ebs" = 1 ] && echo on || echo off), $kind"
  [ "$kind" = silent ] && label="$label (2nd half silent)"
  awk -v l="$label" -v f="$frames" -v ir="$ir" -v bc="$bc" -v bi="$bi" -v bcm="$bcm" -v bim="$bim" \
    'BEGIN { printf "%-26s %14.1f %12.2f %14.4f\n", l, ir / f, (bc + bi) / f, (bcm + bim) / f }'
done
