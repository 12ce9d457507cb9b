#!/usr/bin/env bash
# Whole-process comparison in one run: tesmar-render (EBS off and on) against
# SoX's "bass +6 treble +3" on the same 60 s 44.1 kHz stereo clip. Prints the
# medians and the ratios of medians (ours / SoX), and the same for CPU time
# (user + system), which a busy machine disturbs less than wall time.
#   bench/compare_sox.sh [BUILD_DIR] [RUNS]   (default build/native, 15 runs)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/native}/bin
runs=${2:-15}
for tool in "$bin/tesmar-render" "$bin/demo_clip"; do
  [ -x "$tool" ] || { echo "compare_sox: $tool is missing (build the native tree)" >&2; exit 1; }
done
for tool in sox hyperfine python3; do
  command -v $tool >/dev/null || { echo "compare_sox: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/demo_clip" "$work/clip.wav" --frames $((60 * 44100))
hyperfine --style basic --warmup 2 --runs "$runs" --export-json "$work/times.json" \
  -n "tesmar-render, EBS off" "$bin/tesmar-render $work/clip.wav $work/off.wav --ebs off" \
  -n "tesmar-render, EBS on" "$bin/tesmar-render $work/clip.wav $work/on.wav --ebs on" \
  -n "sox bass +6 treble +3" "sox $work/clip.wav $work/sox.wav bass +6 treble +3" >&2

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
sox_name = "sox bass +6 treble +3"
def cpu(r):
    return r["user"] + r["system"]
print(f"{'':26s} {'wall median':>12s} {'cpu mean':>10s}")
for name, r in results.items():
    print(f"{name:26s} {r['median'] * 1000:9.1f} ms {cpu(r) * 1000:7.1f} ms")
sox = results[sox_name]
for name in ("tesmar-render, EBS off", "tesmar-render, EBS on"):
    r = results[name]
    print(f"ratio {name} / sox: wall medians {r['median'] / sox['median']:.3f}, "
          f"cpu {cpu(r) / cpu(sox):.3f}")
PY
