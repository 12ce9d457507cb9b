#!/usr/bin/env bash
# The player may enter a plug-in with its stack aligned to 4 bytes only, and
# dsp_host makes every call into the plug-in that way. This shows that it catches
# code that assumes more: a probe plug-in built without stack realignment crashes
# in dsp_host (reported in one line, exit 4, no output file left), the same probe
# built with it runs clean, and so does the shipped DLL (the other end-to-end tests).
# Usage: host_stack_alignment.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.sh" "$@"
use_desktop
require "$native_bin/demo_clip" "$bin/dsp_host.exe"
"$native_bin/demo_clip" "$work/in.wav" --frames 4410 || exit 1

for variant in realigned unaligned; do
  rc=0
  wine_run "$bin/dsp_host.exe" process "$(winpath "$work/in.wav")" \
    "$(winpath "$work/$variant.wav")" --plugin "$(winpath "$bin/stack_probe_$variant.dll")" \
    2>"$work/stderr" >/dev/null || rc=$?
  case $variant:$rc in
    realigned:0) pass "the realigned probe runs clean" ;;
    unaligned:4)
      if ls "$work"/unaligned.wav* >/dev/null 2>&1; then
        fail "the crash left an output file: $(ls "$work"/unaligned.wav*)"
      elif grep -q "the plug-in crashed" "$work/stderr"; then
        pass "the probe without realignment crashes: $(head -1 "$work/stderr")"
      else
        fail "exit 4 without the crash line: $(cat "$work/stderr")"
      fi ;;
    *) fail "the $variant probe exited $rc: $(cat "$work/stderr")" ;;
  esac
done
finish
