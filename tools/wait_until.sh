# The scripts' one condition wait. Source it, then:
#   wait_until SECONDS COMMAND...   runs COMMAND until it succeeds; fails after SECONDS
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
