#!/usr/bin/env bash
# Runs the native unit tests, and the Linux plug-ins in their real hosts, under
# the address and undefined-behaviour sanitizers, the two-thread test under the
# thread sanitizer, and the Linux plug-ins as built in the native tree under the
# realtime sanitizer (clang 22).
# Trees: $TESMAR_BUILD/native-asan, native-tsan and native-rtsan (default build/).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${TESMAR_BUILD:-build}
status=0

# Configured every time so test areas added since are picked up.
configure() {  # DIR SANITIZERS
  cmake -S . -B "$1" -DTESMAR_SANITIZE="$2" -DCMAKE_BUILD_TYPE=Debug >/dev/null
}

echo "== native tests under address and undefined-behaviour sanitizers"
asan=$build/native-asan
configure "$asan" address,undefined || exit 1
cmake --build "$asan" -j2 >/dev/null || { cmake --build "$asan" -j1; exit 1; }
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$asan" --output-on-failure || status=1

echo "== two-thread test under the thread sanitizer"
tsan=$build/native-tsan
configure "$tsan" thread || exit 1
cmake --build "$tsan" -j2 --target native_threads_tests >/dev/null ||
  { cmake --build "$tsan" -j1 --target native_threads_tests; exit 1; }
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$tsan" -R '^native_threads_tests$' --output-on-failure || status=1

echo "== the Linux plug-ins under the realtime sanitizer"
native=$(realpath -m "$build/native")
cmake --build "$native" -j2 --target tesmar_lv2 tesmar_ladspa >/dev/null || exit 1
rtsan=$build/native-rtsan
cmake -S . -B "$rtsan" -DTESMAR_REALTIME=ON -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
  -DTESMAR_PLUGIN_TREE="$native" >/dev/null || exit 1
cmake --build "$rtsan" -j2 >/dev/null || { cmake --build "$rtsan" -j1; exit 1; }
# The whole log on a failure; else what each run reports.
if RTSAN_OPTIONS=external_symbolizer_path=$(command -v llvm-symbolizer || true) \
  ctest --test-dir "$rtsan" -V >"$rtsan/ctest.log" 2>&1; then
  grep -E "no real-time violation|Intercepted call|Test *#|tests passed" "$rtsan/ctest.log"
else
  cat "$rtsan/ctest.log"
  status=1
fi
exit $status
