# The stages of a long job, one line each on the terminal, so that someone
# waiting for a first build sees it has not hung: when a stage starts (the
# clock time and the log's path) and how long it took; on a failure, the
# stage it failed in and the log's last lines. Sourced by run.sh and
# tools/build.sh.
#   TESMAR_PROGRESS_FD  the file descriptor the lines go to (unset: none; the
#                       job's own output then goes wherever it goes)
#   TESMAR_LOG          the log's path, named in the lines
# Each stage also leaves a line "==> STAGE" on standard output, which is the
# log, so the failure report can tell where the log stopped.
stage_name=
stage_started=0

progress() {
  if [ -n "${TESMAR_PROGRESS_FD:-}" ]; then echo "$*" >&"$TESMAR_PROGRESS_FD"; fi
}

stage() {  # stage NAME: ends the stage under way, starts NAME
  stage_done
  stage_name=$1
  stage_started=$SECONDS
  echo "==> $stage_name"
  progress "$(date +%H:%M:%S) $stage_name... (log: ${TESMAR_LOG:-standard output})"
}

stage_done() {
  [ -n "$stage_name" ] || return 0
  progress "$(date +%H:%M:%S) $stage_name: done in $(duration $((SECONDS - stage_started)))"
  stage_name=
}

duration() {  # seconds as "42 s" or "3 min 5 s"
  if [ "$1" -lt 60 ]; then echo "$1 s"; else echo "$(($1 / 60)) min $(($1 % 60)) s"; fi
}

# stage_failed WHO LOG: the report on standard error after a job that wrote
# LOG failed: its last stage, then the log's tail.
stage_failed() {
  local who=$1 log=$2 last
  last=$(sed -n 's/^==> //p' "$log" 2>/dev/null | tail -n 1)
  {
    echo "$who: failed while ${last:-starting}; the last lines of $log:"
    tail -n 30 "$log" 2>/dev/null | sed 's/^/  | /'
    echo "$who: the full log is $log"
  } >&2
}
