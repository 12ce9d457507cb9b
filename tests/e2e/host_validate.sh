#!/usr/bin/env bash
# The validation battery of dsp_host, quick form, on the built DLL: every line must
# pass, the twelve host behaviours among them, and the run must end with its summary.
# Usage: host_validate.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.sh" "$@"
# validate moves the real pointer: never on the user's own desktop.
use_desktop own

out=$work/validate.txt
wine_run "$bin/dsp_host.exe" validate --quick --seed 1 | tee "$out"
status=${PIPESTATUS[0]}

rows=$(grep -c '^\(PASS\|FAIL\) host behaviour ' "$out")
[ "$rows" -eq 12 ] && pass "12 host behaviour lines" || fail "$rows host behaviour lines, expected 12"
failed=$(grep -c '^FAIL ' "$out")
[ "$failed" -eq 0 ] && pass "no check failed" || fail "$failed check(s) failed"
[ "$status" -eq 0 ] && pass "validate exited 0" || fail "validate exited $status"
grep -q '^passed: ' "$out" && pass "the run ended with its summary" || fail "the run ended without its passing summary"
finish
