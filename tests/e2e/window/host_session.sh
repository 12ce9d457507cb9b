# One run of dsp_host play with the plug-in's window, for the window scripts
# (sourced after lib/e2e.sh). It copies the plug-in into $work/plugin, so its settings
# file ($ini) is private to the test.

mkdir "$work/plugin"
cp "$bin/dsp_tesmar.dll" "$work/plugin/"
ini=$work/plugin/plugin.ini
host_pid=
at_exit '[ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null'

# start_host OUT_NAME: plays $work/in.wav in real time into $work/OUT_NAME; lines
# for the host's standard input go to descriptor 3.
start_host() {
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  wine_run "$bin/dsp_host.exe" play "$(winpath "$work/in.wav")" "$(winpath "$work/$1")" \
    --plugin "$(winpath "$work/plugin/dsp_tesmar.dll")" --realtime \
    <"$work/fifo" >"$work/host.out" 2>&1 &
  host_pid=$!
  exec 3>"$work/fifo"
}
# Ends playback and waits for the host; the settings file is complete then.
stop_host() {
  echo quit >&3
  exec 3>&-
  wait "$host_pid"
  local status=$?
  host_pid=
  [ $status -eq 0 ] || fail "dsp_host exited $status: $(cat "$work/host.out")"
}
setting() { sed -n "s/^$1=\([-0-9]*\)\r\{0,1\}$/\1/p" "$ini"; }
