#!/usr/bin/env bash
# The window's longest answer while its settings are saved into a large shared
# per-user plugin.ini, and quit's time right after a change: the shipped 32-bit
# DLL under 32-bit Wine (bench/save_latency.cpp says what is timed).
#   bench/wine_save.sh [BIN_DIR] [MIB]   (default build/win32/bin, 8 MiB)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec "$root/bench/wine_bench_run.sh" save_latency.exe "${1:-$root/build/win32/bin}" "${2:-8}"
