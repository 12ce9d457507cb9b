#!/usr/bin/env bash
# The blitter of an earlier commit against this tree's, on blit_bench's cases
# (the window's real image sizes): both built alike from this tree's
# benchmark, run in turns, each case's median speed and its ratio to memcpy
# in the same run printed side by side.
# Usage: bench/blit_before_after.sh REV [ROUNDS]   (e.g. REV = main before the change)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rev=${1:?usage: blit_before_after.sh REV [ROUNDS]}
rounds=${2:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The project's own flags for the native tree (CMakeLists.txt).
# The benchmark decodes the skin's images from this tree's files.
build() {
  g++ -std=c++17 -O2 -ffp-contract=off -I"$1" "$1/surfaces/blit.cpp" "$1/surfaces/lice_mem_bitmap.cpp" \
    "$1/surfaces/png_decode.cpp" "$root/bench/blit_bench.cpp" -DTESMAR_SKIN_DIR="\"$root/resources\"" \
    -lbenchmark -lpng -lz -lpthread -o "$2"
}
mkdir -p "$tmp/before"
git -C "$root" archive "$rev" surfaces | tar -x -C "$tmp/before"
build "$tmp/before" "$tmp/bench_before"
build "$root" "$tmp/bench_after"

for round in $(seq "$rounds"); do
  for which in before after; do
    "$tmp/bench_$which" --benchmark_format=csv 2>/dev/null | sed -n "s/^\"\\([^\"]*\\)\",.*,\\([0-9.e+]*\\)\$/$which $round \\1 \\2/p"
  done
done >"$tmp/runs"

printf "%-50s %14s %8s %14s %8s\n" "case (opacity 1.0, mode 0x10000)" "before Mpx/s" "ratio" "after Mpx/s" "ratio"
# Lines: WHICH ROUND NAME MPIXEL_PER_S. Each blit case's ratio to memcpy of the
# same size in the same run, then the medians over the rounds.
awk '
  function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { speed[$1, $2, $3] = $4; names[$3] = 1; last = $2 }
  END {
    for (name in names) {
      if (name ~ /^BM_Memcpy/) continue
      split(name, part, "/"); memcpy = "BM_Memcpy/" part[2] "/" part[3]
      if (name == "BM_WindowPaint") memcpy = "BM_Memcpy/w:53927/h:1"
      for (w = 0; w < 2; w++) {
        which = w ? "after" : "before"; s[which] = ""; r[which] = ""
        for (k = 1; k <= last; k++) {
          s[which] = s[which] " " speed[which, k, name]
          r[which] = r[which] " " speed[which, k, name] / speed[which, k, memcpy]
        }
      }
      printf "%-50s %14.0f %8.3f %14.0f %8.3f\n", name, median(s["before"]), median(r["before"]),
        median(s["after"]), median(r["after"])
    }
  }' "$tmp/runs" | sort
