#!/usr/bin/env bash
# with-scoreboard.sh fails a run whose service ended before its command did,
# although the command succeeds: the command ends the service (found by its
# program in the run's own pid namespace), waits until it is gone, exits 0.
# The environment is that of the end-to-end cases (SCOREBOARD_SERVICE, ...).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/with-scoreboard.sh" -- bash -c '
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe")" = "$(readlink -f "$SCOREBOARD_SERVICE")" ] && service=${p#/proc/}
  done
  [ -n "${service:-}" ] || { echo "no service process found" >&2; exit 3; }
  kill "$service"
  for _ in $(seq 200); do
    state=$(sed -E "s/^[0-9]+ \\(.*\\) ([A-Za-z]).*/\\1/" "/proc/$service/stat" 2>/dev/null)
    [ -z "$state" ] || [ "$state" = Z ] && exit 0
    sleep 0.05
  done
  echo "the service did not end" >&2
  exit 3'
status=$?
[ $status = 125 ] || { echo "with-scoreboard.sh ended with $status, not 125"; exit 1; }
echo "ok: a service that ended early fails the run"
