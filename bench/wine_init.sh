#!/usr/bin/env bash
# The plug-in's start-up under Wine: median time from LoadLibrary to the
# return of init (eleven PNG decodes, both windows created) and of one full
# paint of the main window, over many load/init/quit/unload cycles in one
# process: the shipped 32-bit DLL under 32-bit Wine.
#   bench/wine_init.sh [BIN_DIR] [RUNS]   (default build/win32/bin, 50 runs)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec "$root/bench/wine_bench_run.sh" init_timer.exe "${1:-$root/build/win32/bin}" "${2:-50}"
