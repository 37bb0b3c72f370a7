#!/usr/bin/env bash
# Runs a command against a private test scoreboard service, over real HTTPS.
#
#   tests/online/with-scoreboard.sh [service options] -- COMMAND [ARG...]
#
# Service options are those of scoreboard-service (--fault, --record, --date,
# --slow-seconds); the wrapper adds --cert, --key, --port 443 and --ready.
# Run as root (it makes namespaces). Everything below is private to one run
# and removed when it ends, however it ends:
#   - a network namespace with its own loopback, so that parallel runs each
#     have their own port 443;
#   - a mount namespace whose /etc/hosts maps the service host name to
#     127.0.0.1 (nothing outside the run sees the mapping);
#   - a pid namespace, so that every process of the run ends with it;
#   - a test CA and a server certificate for the host name, made with openssl
#     in the run folder;
#   - a copy of the build's Wine prefix whose Root store trusts that CA, with a
#     wineserver of its own started inside the namespace (Wine's sockets live in
#     the wineserver's namespace) and Wine's null graphics driver (no X display:
#     windows, messages and painting work, and other Wine sessions on a shared
#     display are not disturbed);
#   - the service on 127.0.0.1:443, stopped at the end.
# COMMAND runs inside, in the caller's working folder, without DISPLAY, with
# WINE, WINESERVER, WINEPREFIX, WINEARCH and WINEDEBUG set for that prefix and
#   SCOREBOARD_HOST  the service host name
#   SCOREBOARD_CA    the test CA certificate (PEM), e.g. for curl --cacert
#   SCOREBOARD_RUN   the run folder (removed at the end)
# Its exit status is the wrapper's; 125 means the environment could not be set
# up, or the service ended before COMMAND did (the reason is on stderr, with
# the service's log).
#
# Environment (defaults from scripts/wine-env.sh's NUVOMA_BUILD):
#   SCOREBOARD_HOST      host name to serve   (scores.brasswick.example)
#   SCOREBOARD_SERVICE   the native service   ($NUVOMA_BUILD/native/dist/tools/scoreboard-service)
#   SCOREBOARD_TRUST     the Windows helper   ($NUVOMA_BUILD/windows/dist/tools/scoreboard-trust.exe)
#   SCOREBOARD_PREFIX    the prefix to copy   ($NUVOMA_BUILD/wine-prefix)
#   SCOREBOARD_RUNS      parent of run folders ($NUVOMA_BUILD/online-runs)
#   SCOREBOARD_TIMEOUT   seconds COMMAND may take (600)
# Example:
#   tests/online/with-scoreboard.sh --fault status-429 -- \
#     sh -c '"$WINE" build/windows/dist/tools/arcade-online.exe world 0'
set -uo pipefail

fail() {
  echo "with-scoreboard: $*" >&2
  exit 125
}

if [ "${_SCOREBOARD_INNER:-}" != 1 ]; then
  # Outside: check the arguments, make the run folder, enter the namespaces.
  source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/wine-env.sh"
  separator=0
  for arg in "$@"; do [ "$arg" = -- ] && separator=1 && break; done
  [ $separator = 1 ] || fail "usage: with-scoreboard.sh [service options] -- COMMAND [ARG...]"
  [ "$(id -u)" = 0 ] || fail "needs root (network, mount and pid namespaces)"
  export SCOREBOARD_HOST=${SCOREBOARD_HOST:-scores.brasswick.example}
  export SCOREBOARD_SERVICE=${SCOREBOARD_SERVICE:-$NUVOMA_BUILD/native/dist/tools/scoreboard-service}
  export SCOREBOARD_TRUST=${SCOREBOARD_TRUST:-$NUVOMA_BUILD/windows/dist/tools/scoreboard-trust.exe}
  export SCOREBOARD_PREFIX=${SCOREBOARD_PREFIX:-$WINEPREFIX}
  export SCOREBOARD_TIMEOUT=${SCOREBOARD_TIMEOUT:-600}
  runs=${SCOREBOARD_RUNS:-$NUVOMA_BUILD/online-runs}
  [ -x "$SCOREBOARD_SERVICE" ] || fail "no service at $SCOREBOARD_SERVICE"
  [ -f "$SCOREBOARD_TRUST" ] || fail "no trust helper at $SCOREBOARD_TRUST"
  [ -f "$SCOREBOARD_PREFIX/system.reg" ] || fail "no Wine prefix at $SCOREBOARD_PREFIX"
  mkdir -p "$runs" || fail "cannot create $runs"
  # Run folders of wrappers that were killed outright (their owner is gone).
  for dir in "$runs"/run.*; do
    [ -f "$dir/owner" ] && ! kill -0 "$(cat "$dir/owner")" 2>/dev/null && rm -rf "$dir"
  done
  SCOREBOARD_RUN=$(mktemp -d "$runs/run.XXXXXX") || fail "cannot create a run folder in $runs"
  export SCOREBOARD_RUN
  echo $$ > "$SCOREBOARD_RUN/owner"
  # unshare ignores TERM and INT while it waits, so a signal to this wrapper is
  # passed to the namespace's first process, which cleans up and ends the
  # run; unshare itself dying sends it TERM too.
  _SCOREBOARD_INNER=1 unshare --net --mount --pid --fork --mount-proc --kill-child=SIGTERM \
    bash "${BASH_SOURCE[0]}" "$@" <&0 &
  unshare_pid=$!
  trap 'pkill -TERM -P "$unshare_pid"' TERM INT HUP
  trap 'rm -rf "$SCOREBOARD_RUN"' EXIT
  while true; do
    wait "$unshare_pid"
    status=$?
    kill -0 "$unshare_pid" 2>/dev/null || exit $status
  done
fi

# Inside the namespaces, as their first process: when it exits, the kernel
# ends every process left in the run.
run=$SCOREBOARD_RUN
service_pid=
command_pid=
own_prefix=
server_dir=
cleanup() {
  local status=$?
  trap - EXIT TERM INT
  [ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
  # Only this run's wineserver: WINEPREFIX names the build's shared prefix until
  # the copy is made.
  if [ -n "$own_prefix" ]; then
    WINEPREFIX=$own_prefix timeout 20 "$WINESERVER" -k >/dev/null 2>&1
    # Its server folder (named after the prefix folder's device and inode).
    [ -n "$server_dir" ] && rm -rf "$server_dir"
  fi
  rm -rf "$run"
  exit $status
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

service_args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do service_args+=("$1"); shift; done
shift

ip link set lo up || fail "cannot bring up the loopback"

# Host name mapping for this run only.
{ cat /etc/hosts; echo "127.0.0.1 $SCOREBOARD_HOST"; } > "$run/hosts" || fail "cannot write $run/hosts"
mount --bind "$run/hosts" /etc/hosts || fail "cannot bind-mount the hosts file"

# Test CA and server certificate.
certs=$run/certs
mkdir -p "$certs"
(
  set -e
  cd "$certs"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Scoreboard Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  openssl x509 -in ca.pem -outform DER -out ca.der
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=$SCOREBOARD_HOST"
  printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' \
    "$SCOREBOARD_HOST" > server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -out server.pem -extfile server.ext
) >"$run/openssl.log" 2>&1 || { cat "$run/openssl.log" >&2; fail "cannot make the test certificates"; }
export SCOREBOARD_CA=$certs/ca.pem

# A Wine prefix of this run, its wineserver inside the namespace, the CA trusted.
cp -a "$SCOREBOARD_PREFIX" "$run/prefix" || fail "cannot copy the Wine prefix"
own_prefix=$run/prefix
export WINEPREFIX=$own_prefix
# Wine's null graphics driver and no X display: the run shares no X state with
# other Wine sessions (a second Wine desktop on one X display ends the first
# one's). Plain Win32 windows, messages and painting work without a display.
printf '\n[Software\\\\Wine\\\\Drivers] 1\n"Graphics"="null"\n' >> "$own_prefix/user.reg" \
  || fail "cannot write the prefix's registry"
unset DISPLAY
timeout 30 "$WINESERVER" -p </dev/null >/dev/null 2>&1 || fail "the wineserver did not start"
[ -f "$own_prefix/wineserver" ] && server_dir=${TMPDIR:-/tmp}/$(cat "$own_prefix/wineserver")/server-$(stat -c %D "$own_prefix")-$(printf %x "$(stat -c %i "$own_prefix")")
timeout 120 "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || fail "Wine did not start in the run's prefix"
timeout 60 "$WINE" "$SCOREBOARD_TRUST" "Z:${certs//\//\\}\\ca.der" </dev/null >"$run/trust.log" 2>&1 \
  || { cat "$run/trust.log" >&2; fail "cannot trust the test CA in the prefix"; }

# The service, waited for until its port is bound.
"$SCOREBOARD_SERVICE" --cert "$certs/server.pem" --key "$certs/server.key" --port 443 --ready "$run/ready" \
  "${service_args[@]}" </dev/null >"$run/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 400); do
  [ -f "$run/ready" ] && break
  kill -0 "$service_pid" 2>/dev/null || break
  sleep 0.05
done
[ -f "$run/ready" ] || { cat "$run/service.log" >&2; fail "the service did not start"; }

# In the background, so that a signal is handled at once (the trap ends it).
timeout -k 5 "$SCOREBOARD_TIMEOUT" "$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
# A service that has ended (or is a zombie not yet reaped) fails the run,
# whatever COMMAND made of its silence.
state=$(sed -E 's/^[0-9]+ \(.*\) ([A-Za-z]).*/\1/' "/proc/$service_pid/stat" 2>/dev/null)
if [ -z "$state" ] || [ "$state" = Z ]; then
  echo "with-scoreboard: the service ended before the command did:" >&2
  cat "$run/service.log" >&2
  exit 125
fi
exit $status
