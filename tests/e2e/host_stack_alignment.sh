#!/usr/bin/env bash
# The player may enter a plug-in with its stack aligned to 4 bytes only, and
# dsp_host makes every call into the plug-in that way. This shows that it catches
# code that assumes more: a probe plug-in built without stack realignment crashes
# in dsp_host (reported in one line, exit 4, no output file left), the same probe
# built with it runs clean, and so does the shipped DLL (the other end-to-end tests).
# Usage: host_stack_alignment.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native_bin=$(cd "$bin/../.." && pwd)/native/bin
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$native_bin/demo_clip" "$work/in.wav" --frames 4410 || exit 1

failures=0
for variant in realigned unaligned; do
  rc=0
  "$root/cmake/wine-run.sh" "$bin/dsp_host.exe" process "$(winpath "$work/in.wav")" \
    "$(winpath "$work/$variant.wav")" --plugin "$(winpath "$bin/stack_probe_$variant.dll")" \
    2>"$work/stderr" >/dev/null || rc=$?
  case $variant:$rc in
    realigned:0) echo "ok: the realigned probe runs clean" ;;
    unaligned:4)
      if ls "$work"/unaligned.wav* >/dev/null 2>&1; then
        echo "FAIL: the crash left an output file: $(ls "$work"/unaligned.wav*)"; failures=$((failures + 1))
      elif grep -q "the plug-in crashed" "$work/stderr"; then
        echo "ok: the probe without realignment crashes: $(head -1 "$work/stderr")"
      else
        echo "FAIL: exit 4 without the crash line: $(cat "$work/stderr")"; failures=$((failures + 1))
      fi ;;
    *) echo "FAIL: the $variant probe exited $rc: $(cat "$work/stderr")"; failures=$((failures + 1)) ;;
  esac
done
exit $failures
