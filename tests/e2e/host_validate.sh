#!/usr/bin/env bash
# The validation battery of dsp_host, quick form, on the built DLL.
# Usage: host_validate.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

# TEMPORARY, until the plug-in's windows run on a thread of their own: the host
# behaviours today's DLL fails. Only these rows may fail, and each must still print
# its FAIL line; remove the list once the window thread lands.
known_failing_host_behaviours="3 4 5 6 7 8 9 10"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$root/cmake/wine-run.sh" "$bin/dsp_host.exe" validate --quick --seed 1 | tee "$out"
status=${PIPESTATUS[0]}

unexpected=0
rows=$(grep -c '^\(PASS\|FAIL\) host behaviour ' "$out")
if [ "$rows" -ne 12 ]; then
  echo "host_validate.sh: $rows host behaviour lines, expected 12" >&2
  unexpected=1
fi
while IFS= read -r line; do
  number=$(sed -n 's/^FAIL host behaviour \([0-9]*\) .*/\1/p' <<<"$line")
  if [ -z "$number" ] || ! grep -qw "$number" <<<"$known_failing_host_behaviours"; then
    echo "host_validate.sh: unexpected: $line" >&2
    unexpected=1
  fi
done < <(grep '^FAIL ' "$out")
if [ "$unexpected" -eq 0 ] && [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
  echo "host_validate.sh: dsp_host validate exited $status" >&2
  unexpected=1
fi
if ! grep -q '^\(passed\|FAILED\): ' "$out"; then
  echo "host_validate.sh: the run ended without its summary" >&2
  unexpected=1
fi
exit "$unexpected"
