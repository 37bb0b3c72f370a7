#!/usr/bin/env bash
# End-to-end cases of arcade-online.exe: the real tool (the module's client over
# real WinHTTP and TLS) under Wine against the test scoreboard service, inside
# with-scoreboard.sh. Each case starts the service with its switches, runs the
# tool once or more, and compares the tool's whole output and exit codes with
# the expected text; some cases also check the requests the service received.
#
#   arcade_online_e2e.sh TOOL CASE      (the case names are the "row" lines below)
#
# Environment: that of with-scoreboard.sh; SCOREBOARD_HOST must be the host
# name built into the tool.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# = 2 ] || { echo "usage: arcade_online_e2e.sh TOOL CASE" >&2; exit 2; }
tool=$1
case_name=$2

# Finished runs (seed, log) and what the service's replay makes of them:
# score, level and seconds (frames / 60).
memory_log=$(cat "$here/runs/memory-short.hex")     # seed 12345: 2038 frames, score 100, level 1
lander_log=$(cat "$here/runs/lander-short.hex")     # seed 5: 3158 frames, score 1500, level 2
long_log=$(cat "$here/runs/memory-20min.hex")       # seed 4242: 73438 frames, score 100, level 1
date=2031-05-17
zoe=5a6fc3ab                                        # "Zoë" in UTF-8
memory_entry=$'Zo\xc3\xab\t'$date$'\t100\t1\t33'
lander_entry=$'PLAYER\t'$date$'\t1500\t2\t52'

unavailable="Online ranking unavailable. Your local result is kept."
limit="Online limit reached. Try again later."
invalid="The online service returned an invalid response."
bad_ticket="The online ticket is invalid."
mismatch="The recorded game did not match the server result."
unconfirmed="Could not confirm the published score."
first="The first place awaits you."
verified="Verified online results"

# The snapshot the tool prints after a job: shared, progress, status text,
# world text, then the WORLD entries.
job() {
  printf 'shared %s\nprogress %s\nstatus %s\nworld-text %s\n' "$1" "$2" "$3" "$4"
  shift 4
  for entry in "$@"; do printf 'entry %s\n' "$entry"; done
  echo end
}
exits() { echo "exit $1"; }

# Checks on the service's request record ($1: the record folder).
requests_in_order() {
  local dir=$1; shift
  local got
  got=$(for f in "$dir"/*.head; do head -n 1 "$f"; done)
  [ "$got" = "$(printf '%s\n' "$@")" ] || { printf 'requests received:\n%s\n' "$got"; return 1; }
}

check_share_requests() {
  local dir=$1 f
  requests_in_order "$dir" "POST /memory/v1/start" "POST /memory/v1/checkpoint" "POST /memory/v1/checkpoint" \
    "POST /memory/v1/finish" "GET /memory/v1/scores" "GET /memory/v1/scores" || return 1
  # The header lines of every request, the same for GET.
  for f in "$dir"/*.head; do
    [ "$(tail -n +2 "$f")" = $'Accept: application/json\nContent-Type: application/json\nUser-Agent: NuvomaPastimo/1' ] \
      || { echo "headers of $f:"; cat "$f"; return 1; }
  done
  # Exact start body; the checkpoints' inputs together are the whole log; the
  # nickname travels as raw UTF-8; the GET has no body.
  [ "$(cat "$dir/001.body"; echo x)" = $'{"protocol":1,"replay":true,"seed":12345}\nx' ] \
    || { echo "start body:"; cat "$dir/001.body"; return 1; }
  local inputs=
  for f in "$dir/002.body" "$dir/003.body"; do
    grep -Eq '^\{"inputs":"[A-Za-z0-9+/=]+","level":1,"score":[0-9]+,"ticket":"[A-Za-z0-9._-]{100,}"\}$' "$f" \
      || { echo "checkpoint body $f:"; cat "$f"; return 1; }
    inputs+=$(sed -E 's/^\{"inputs":"([^"]*)".*/\1/' "$f" | base64 -d | od -An -v -tx1 | tr -d ' \n')
  done
  [ "$inputs" = "$memory_log" ] || { echo "checkpoint inputs: $inputs"; return 1; }
  grep -Eq $'^\\{"nick":"Zo\xc3\xab","ticket":"[A-Za-z0-9._-]{100,}"\\}$' "$dir/004.body" \
    || { echo "finish body:"; cat "$dir/004.body"; return 1; }
  [ ! -s "$dir/005.body" ] || { echo "scores request has a body"; return 1; }
  [ "$(tail -c 1 "$dir/004.body" | od -An -tx1 | tr -d ' ')" = 0a ] || { echo "finish body lacks its line feed"; return 1; }
}

# The second share of a verified run whose publication failed sends only
# "/v1/finish" with the cached ticket.
check_finish_only() {
  local dir=$1
  requests_in_order "$dir" "POST /memory/v1/start" "POST /memory/v1/checkpoint" "POST /memory/v1/checkpoint" \
    "POST /memory/v1/finish" "POST /memory/v1/finish" "GET /memory/v1/scores" || return 1
  cmp -s "$dir/004.body" "$dir/005.body" || { echo "the second finish differs from the first"; return 1; }
}

# A job that the service never answers ends when the client's 5 s response
# timeout runs out, within the client's bound.
check_timed_out() {
  local ms
  ms=$(cat "$3")
  echo "the tool ran for $ms ms"
  [ "$ms" -ge 4500 ] || { echo "the tool ended before the client's response timeout"; return 1; }
  [ "$ms" -le 25000 ] || { echo "the client waited longer than its bound"; return 1; }
}

# The requests of the rows whose output alone would read the same with the
# service unreachable: the service got them and answered with its fault.
world_of_memory() { requests_in_order "$1" "GET /memory/v1/scores"; }
world_of_lander() { requests_in_order "$1" "GET /lander/v1/scores"; }
world_timed_out() { world_of_memory "$1" && check_timed_out "$@"; }
share_to_start() { requests_in_order "$1" "POST /memory/v1/start"; }
share_to_checkpoint() { requests_in_order "$1" "POST /memory/v1/start" "POST /memory/v1/checkpoint"; }
share_timed_out() { share_to_checkpoint "$1" && check_timed_out "$@"; }

report_benchmark() {
  local checkpoints
  checkpoints=$(grep -l '^POST /memory/v1/checkpoint' "$1"/*.head | wc -l)
  echo "benchmark: a 20-minute run shared in $(cat "$3") ms with $checkpoints checkpoints"
}

# row NAME "SERVICE OPTIONS" "TOOL ARGUMENTS [; TOOL ARGUMENTS]..." "EXPECTED" [CHECK]
found=0
row() {
  [ "$1" = "$case_name" ] || return 0
  found=1
  local options=$2 invocations=$3 expected=$4 check=${5:-}
  out=$(mktemp -d "${TMPDIR:-/tmp}/arcade-online-e2e.XXXXXX")
  trap 'rm -rf "$out"' EXIT

  # The commands run inside the wrapper; each tool run's output goes to a file
  # (not a pipe, which Wine's helpers may hold open), then its exit code.
  {
    echo 'set -u'
    local parts args
    IFS=';' read -ra parts <<< "$invocations"
    for args in "${parts[@]}"; do
      echo "start=\$(date +%s%N)"
      echo "timeout 60 \"\$WINE\" \"$tool\" $args > \"$out/stdout.part\" 2>>\"$out/stderr\" </dev/null; status=\$?"
      echo "echo \$(( (\$(date +%s%N) - start) / 1000000 )) > \"$out/milliseconds\""
      echo "cat \"$out/stdout.part\" >> \"$out/stdout\"; echo \"exit \$status\" >> \"$out/stdout\""
    done
  } > "$out/commands.sh"

  local status=0
  # shellcheck disable=SC2086
  bash "$here/with-scoreboard.sh" --date "$date" --record "$out/requests" $options -- bash "$out/commands.sh" \
    || status=$?
  [ $status = 0 ] || { echo "with-scoreboard.sh failed ($status)"; cat "$out/stderr" 2>/dev/null; exit 1; }
  echo $(( $(cat "$out/milliseconds") / 1000 )) > "$out/seconds"

  if [ "$(cat "$out/stdout"; echo x)" != "$expected"$'\nx' ]; then
    echo "--- expected"; printf '%s\n' "$expected"
    echo "--- got"; cat "$out/stdout"
    echo "--- stderr"; cat "$out/stderr" 2>/dev/null || true
    exit 1
  fi
  [ -z "$check" ] || "$check" "$out/requests" "$out/seconds" "$out/milliseconds" || exit 1
  echo "ok: $case_name"
}

row host "" "host" "$SCOREBOARD_HOST"$'\n'"$(exits 0)"

# Verified shares, published and then listed.
row share-memory "" "share 0 12345 $memory_log $zoe ; world 0" \
  "$(job 1 100 "Published as Zoë" "$verified" "$memory_entry"; exits 0
     job 0 0 "" "$verified" "$memory_entry"; exits 0)" check_share_requests
row share-lander "" "share 1 5 $lander_log 2121 ; world 1 ; world 0" \
  "$(job 1 100 "Published as PLAYER" "$verified" "$lander_entry"; exits 0
     job 0 0 "" "$verified" "$lander_entry"; exits 0
     job 0 0 "" "$first"; exits 0)"
row share-refused "" "share 0 12345 050000 41" "$(exits 2)"
row share-20-minutes "" "share 0 4242 $long_log 41" \
  "$(job 1 100 "Published as A" "$verified" $'A\t'$date$'\t100\t1\t1223'; exits 0)" report_benchmark

# Replies the WORLD fetch must survive.
row world-empty "" "world 0" "$(job 0 0 "" "$first"; exits 0)"
row world-429 "--fault status-429" "world 0" "$(job 0 0 "$limit" "$limit"; exits 0)"
row world-500 "--fault status-500" "world 1" "$(job 0 0 "$unavailable" "$unavailable"; exits 0)" world_of_lander
row world-302 "--fault status-302" "world 0" "$(job 0 0 "$unavailable" "$unavailable"; exits 0)" world_of_memory
row world-16385 "--fault body-16385" "world 0" "$(job 0 0 "$unavailable" "$unavailable"; exits 0)" world_of_memory
row world-16384 "--fault body-16384" "world 0" "$(job 0 0 "" "$first"; exits 0)"
row world-other-game "--fault other-game" "world 1" "$(job 0 0 "$invalid" "$invalid"; exits 0)"
row world-slow "--fault slow" "world 0" "$(job 0 0 "$unavailable" "$unavailable"; exits 0)" world_timed_out

# Replies the share must survive.
row share-429 "--fault status-429" "share 0 12345 $memory_log 41" "$(job 0 0 "$limit" ""; exits 0)"
row share-500 "--fault status-500@/v1/checkpoint" "share 0 12345 $memory_log 41" "$(job 0 0 "$unavailable" ""; exits 0)" \
  share_to_checkpoint
row share-302 "--fault status-302@/v1/finish" "share 0 12345 $memory_log 41" "$(job 0 100 "$unavailable" ""; exits 0)"
row share-16385 "--fault body-16385@/v1/start" "share 0 12345 $memory_log 41" "$(job 0 0 "$unavailable" ""; exits 0)" \
  share_to_start
row share-16384 "--fault body-16384" "share 0 12345 $memory_log $zoe" \
  "$(job 1 100 "Published as Zoë" "$verified" "$memory_entry"; exits 0)"
row share-other-game "--fault other-game@/v1/checkpoint" "share 0 12345 $memory_log 41" "$(job 0 0 "$invalid" ""; exits 0)"
row ticket-short "--fault ticket-short" "share 0 12345 $memory_log 41" "$(job 0 0 "$bad_ticket" ""; exits 0)"
row ticket-long "--fault ticket-long@/v1/checkpoint" "share 0 12345 $memory_log 41" "$(job 0 0 "$bad_ticket" ""; exits 0)"
row ticket-char "--fault ticket-char" "share 1 5 $lander_log 41" "$(job 0 0 "$bad_ticket" ""; exits 0)"
row frames-off "--fault frames-off" "share 0 12345 $memory_log 41" "$(job 0 0 "$mismatch" ""; exits 0)"
# The first checkpoint of memory-short holds 37 of its 41 records (1860 frames;
# the next advance would pass 1920): 111 of 123 bytes, progress 90.
row terminal-int "--fault terminal-int" "share 0 12345 $memory_log 41" "$(job 0 90 "$mismatch" ""; exits 0)"
row not-ok "--fault not-ok" "share 0 12345 $memory_log 41" "$(job 0 100 "$unconfirmed" ""; exits 0)"
row not-ok-then-published "--fault not-ok:1" "share 0 12345 $memory_log $zoe 2" \
  "$(job 0 100 "$unconfirmed" ""
     job 1 100 "Published as Zoë" "$verified" "$memory_entry"; exits 0)" check_finish_only
row share-slow "--fault slow@/v1/checkpoint" "share 0 12345 $memory_log 41" \
  "$(job 0 0 "$unavailable" ""; exits 0)" share_timed_out

[ $found = 1 ] || { echo "no case $case_name" >&2; exit 2; }
