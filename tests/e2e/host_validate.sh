#!/usr/bin/env bash
# The validation battery of dsp_host, quick form, on the built DLL.
# Usage: host_validate.sh BIN_DIR   (the 32-bit tree's bin folder)
set -uo pipefail
bin=$(cd "$1" && pwd)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
"$root/cmake/wine-run.sh" "$bin/dsp_host.exe" validate --quick --seed 1
