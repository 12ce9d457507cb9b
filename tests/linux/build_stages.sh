#!/usr/bin/env bash
# What ./run.sh shows while tools/build.sh installs and builds (tools/stages.sh):
#   - one line when each stage starts, with the clock time and the log's path,
#     and one when it ends, with how long it took; the build's own output goes
#     to the log only;
#   - a build that fails: the report names the stage it failed in and shows
#     the log's last lines and its path.
# Usage: build_stages.sh BUILD_DIR   (the native tree, built)
source "$(dirname "$0")/common.sh" "$1"
root=$here/../..
log=$work/build.log
time_line='[0-9][0-9]:[0-9][0-9]:[0-9][0-9]'

# The native tree as it is: setting up finds everything there, the build has nothing to do.
(cd "$root" && TESMAR_BUILD=$(dirname "$build") TESMAR_TREES=native TESMAR_LOG=$log TESMAR_PROGRESS_FD=3 \
  tools/build.sh 3>"$work/progress" >"$log" 2>&1)
status=$?
cat "$work/progress"
# The lines with their clock times and durations taken out.
shown=$(sed -E "s/^$time_line /T /; s/done in ([0-9]+ min )?[0-9]+ s\$/done in D/" "$work/progress")
expected="T setting up (packages, 32-bit Wine)... (log: $log)
T setting up (packages, 32-bit Wine): done in D
T building the native tree... (log: $log)
T building the native tree: done in D"
check "a line as each stage starts (time, log) and ends (duration), nothing else" \
  bash -c '[ "$1" = 0 ] && [ "$2" = "$3" ]' _ "$status" "$shown" "$expected"
check "the build's own output is in the log" grep -q "^==> building the native tree$" "$log"

# A tree whose cache is not CMake's: the build fails inside its stage.
broken=$work/broken
mkdir -p "$broken/native"
echo "not a cache" >"$broken/native/CMakeCache.txt"
(cd "$root" && TESMAR_BUILD=$broken TESMAR_TREES=native TESMAR_LOG=$log TESMAR_PROGRESS_FD=3 \
  tools/build.sh 3>"$work/progress" >"$log" 2>&1)
status=$?
(source "$root/tools/stages.sh" && stage_failed run.sh "$log") 2>"$work/report"
cat "$work/report"
check "a failed build exits non-zero, its report names the stage, the log's last line and its path" bash -c '
  [ "$1" != 0 ] && head -n 1 "$2" | grep -q "^run.sh: failed while building the native tree; the last lines of $3:$" &&
    grep -qF "  | $(tail -n 1 "$3")" "$2" && tail -n 1 "$2" | grep -q "^run.sh: the full log is $3$"' _ \
  "$status" "$work/report" "$log"

finish
