#!/usr/bin/env bash
# The validation battery of dsp_host, quick form, on the built DLL: every line must
# pass, the twenty-five host behaviours and the five shared settings files among
# them, and the run must end with its summary. The load-cycle check must also be
# able to fail: on a probe plug-in that keeps one object per cycle, it does.
# Usage: host_validate.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.sh" "$@"
# validate moves the real pointer: never on the user's own desktop.
use_desktop own

out=$work/validate.txt
wine_run "$bin/dsp_host.exe" validate --quick --seed 1 | tee "$out"
status=${PIPESTATUS[0]}

rows=$(grep -c '^\(PASS\|FAIL\) host behaviour ' "$out")
[ "$rows" -eq 25 ] && pass "25 host behaviour lines" || fail "$rows host behaviour lines, expected 25"
shared=$(grep -c '^\(PASS\|FAIL\) settings shared: ' "$out")
[ "$shared" -eq 6 ] && pass "6 shared settings lines" || fail "$shared shared settings lines, expected 6"
failed=$(grep -c '^FAIL ' "$out")
[ "$failed" -eq 0 ] && pass "no check failed" || fail "$failed check(s) failed"
[ "$status" -eq 0 ] && pass "validate exited 0" || fail "validate exited $status"
grep -q '^passed: ' "$out" && pass "the run ended with its summary" || fail "the run ended without its passing summary"

leak=$work/leak.txt
wine_run "$bin/dsp_host.exe" validate --quick --seed 1 --plugin "$(winpath "$bin/leaking_probe.dll")" \
  --check "load cycles" >"$leak"
leak_status=$?
if [ "$leak_status" -ne 0 ] && grep -q '^FAIL load cycles: .*objects held by the plug-in' "$leak"; then
  pass "load cycles fail on a plug-in that keeps one object per cycle"
else
  fail "load cycles on a leaking plug-in: exit $leak_status, $(grep -m1 'load cycles' "$leak")"
fi
finish
