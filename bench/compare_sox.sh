#!/usr/bin/env bash
# Whole-process comparison in one run: tesmar-render (EBS off and on) against
# SoX's "bass +6 treble +3" on the same 60 s 44.1 kHz stereo clip. The three
# commands take turns run after run, so a change in the machine's load falls
# on all of them alike. Prints the medians of wall and CPU (user + system)
# time and the ratios of medians (ours / SoX).
#   bench/compare_sox.sh [BUILD_DIR] [RUNS]   (default build/native, 21 runs)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/native}/bin
runs=${2:-21}
for tool in "$bin/tesmar-render" "$bin/demo_clip"; do
  [ -x "$tool" ] || { echo "compare_sox: $tool is missing (build the native tree)" >&2; exit 1; }
done
for tool in sox python3; do
  command -v $tool >/dev/null || { echo "compare_sox: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/demo_clip" "$work/clip.wav" --frames $((60 * 44100))
python3 - "$bin/tesmar-render" "$work" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
render, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
clip = f"{work}/clip.wav"
commands = {
    "tesmar-render, EBS off": [render, clip, f"{work}/off.wav", "--ebs", "off"],
    "tesmar-render, EBS on": [render, clip, f"{work}/on.wav", "--ebs", "on"],
    "sox bass +6 treble +3": ["sox", "-q", clip, f"{work}/sox.wav", "bass", "+6", "treble", "+3"],
}
wall = {name: [] for name in commands}
cpu = {name: [] for name in commands}
for run in range(runs + 2):  # the first two warm the caches
    for name, argv in commands.items():
        start = time.perf_counter()
        child = subprocess.Popen(argv, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        if status != 0:
            sys.exit(f"compare_sox: {name} failed")
        if run >= 2:
            wall[name].append(elapsed)
            cpu[name].append(usage.ru_utime + usage.ru_stime)
median = {name: (statistics.median(wall[name]), statistics.median(cpu[name])) for name in commands}
print(f"{runs} runs each, medians")
print(f"{'':26s} {'wall':>9s} {'cpu':>9s}")
for name, (w, c) in median.items():
    print(f"{name:26s} {w * 1000:6.1f} ms {c * 1000:6.1f} ms")
sox_wall, sox_cpu = median["sox bass +6 treble +3"]
for name in ("tesmar-render, EBS off", "tesmar-render, EBS on"):
    w, c = median[name]
    print(f"ratio {name} / sox: wall {w / sox_wall:.3f}, cpu {c / sox_cpu:.3f}")
PY
