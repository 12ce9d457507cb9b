# Sourced by the scripts that run the Linux plug-ins in real hosts:
#   source common.sh BUILD_DIR   (the native tree)
# Gives: $build, $render (tesmar-render), $clip (demo_clip), $samples
# (wav_samples.py), a scratch folder $work, pass/fail counting, and `host`,
# which runs a host program, with the sanitizer runtime preloaded when the
# plug-ins were built with one (TESMAR_HOST_PRELOAD), and counts a failure
# with the program's messages when it does not exit 0 (a sanitizer's report
# makes it exit non-zero). Its output is left in $work/host.out.
set -uo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
render=$build/bin/tesmar-render
clip=$build/bin/demo_clip
samples="python3 $here/wav_samples.py"
bundle=$build/lv2/tesmar.lv2
ladspa_library=$build/ladspa/tesmar_ladspa.so
for file in "$render" "$clip" "$bundle/tesmar.so" "$ladspa_library"; do
  [ -e "$file" ] || { echo "FAIL: $file is missing (build the native tree)"; exit 1; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  echo "$failures failed"
  [ $failures -eq 0 ]
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

host() {
  local status
  LD_PRELOAD=${TESMAR_HOST_PRELOAD:-} "$@" >"$work/host.out" 2>&1
  status=$?
  if [ $status -ne 0 ]; then
    fail "$1 exited with $status"
    tail -n 40 "$work/host.out"
  fi
  return $status
}
export LV2_PATH=$build/lv2 LADSPA_PATH=$build/ladspa

# The window's default percentages, as the settings file has them.
read -r -a default_percents < <(sed -n 's/^default_percents //p' "$build/bin/tesmar_facts.txt")
