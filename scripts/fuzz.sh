#!/usr/bin/env bash
# Builds the native libFuzzer targets (clang, ASan and UBSan) and runs each
# for a bounded time; fails on any crash or sanitizer report. Prints each
# target's executions and executions per second.
#   usage: scripts/fuzz.sh [SECONDS]    (default 25 per target; build folder
#          $NUVOMA_BUILD/native-fuzz, default build/ in the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NUVOMA_BUILD:-$root/build}/native-fuzz
seconds=${1:-25}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNUVOMA_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz-top-ten fuzz-nickname

for target in top-ten nickname; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  log=$build/fuzz-$target.log
  # New inputs go to the build's corpus; the seeds stay as they are.
  if ! "$build/tests/fuzz/fuzz-$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="$build/crash-$target-" \
       "$corpus" "$root/tests/fuzz/seeds/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz-$target: FAILED (log: $log)"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  runs=${runs:-0}; time=${time:-$seconds}
  echo "fuzz-$target: $runs executions in $time s, $(( runs / (time > 0 ? time : 1) )) per second"
  # A run that executed nothing (or whose statistics are missing) proves nothing.
  if [ "$runs" -le 0 ]; then
    tail -n 60 "$log"
    echo "fuzz-$target: FAILED, no executions (log: $log)"
    exit 1
  fi
done
