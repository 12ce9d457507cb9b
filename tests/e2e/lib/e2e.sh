# What the end-to-end scripts share. Each is run as `bash SCRIPT BIN_DIR` with the
# 32-bit tree's bin folder, and begins with
#   source "$(dirname "${BASH_SOURCE[0]}")/lib/e2e.sh" "$@"
# which gives it:
#   bin, root, native_bin   the 32-bit tree's bin folder, the project, the native tree's bin
#   work                    a private temporary folder, removed at exit
#   pass, fail, finish      one line per check; finish exits 1 after any failure
#   winpath PATH            the path as Wine's programs see it (drive Z:)
#   wine_run PROGRAM ARGS   a 32-bit Windows program under the project's Wine
#   wait_until SECONDS CMD  polls CMD until it succeeds, failing after SECONDS
#   use_desktop [own]       a virtual display with a window manager; "own" even when
#                           DISPLAY names one, for scripts that move the real pointer
#   at_exit CMD             one more thing to undo when the script ends
#   require FILE...         each must exist, else the script fails at once
#   require_commands CMD... each must be installed, else the script fails at once

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
bin=$(cd "${1:?usage: $(basename "$0") BIN_DIR}" && pwd)
native_bin=$(cd "$bin/../.." && pwd)/native/bin
# shellcheck source=../../../tools/desktop/virtual_desktop.sh
source "$root/tools/desktop/virtual_desktop.sh"

# A cold start of 32-bit Wine (prefix, X connection, the program's windows) can take
# this long under emulation on a busy machine; only a real fault takes longer.
wine_start_bound=120

failures=0
pass() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

winpath() { local p=$1; echo "Z:${p//\//\\}"; }
wine_run() { "$root/cmake/wine-run.sh" "$@"; }

e2e_exit_actions=()
at_exit() { e2e_exit_actions+=("$*"); }
e2e_on_exit() {
  local i
  for ((i = ${#e2e_exit_actions[@]} - 1; i >= 0; i--)); do eval "${e2e_exit_actions[$i]}"; done
  stop_virtual_desktop
  rm -rf "$work"
}
work=$(mktemp -d)
trap e2e_on_exit EXIT

use_desktop() {
  if [ -z "${DISPLAY:-}" ] || [ "${1:-}" = own ]; then
    start_virtual_desktop || { echo "FAIL: no virtual desktop"; exit 1; }
  fi
}

# require FILE...: each must exist, else the script fails at once naming it.
require() {
  local f
  for f in "$@"; do
    [ -e "$f" ] || { echo "FAIL: $f is missing (build the native and win32 trees)"; exit 1; }
  done
}

require_commands() {
  local c
  for c in "$@"; do
    command -v "$c" >/dev/null || { echo "FAIL: $c is not installed"; exit 1; }
  done
}
