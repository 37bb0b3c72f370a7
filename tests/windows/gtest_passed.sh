#!/usr/bin/env bash
# Runs a test program (after any wrapper command) and passes only when it exits
# 0 and gtest reports exactly COUNT passed tests and none skipped: gtest's own
# exit code is 0 also when its filter matches nothing or every case skips.
#
#   gtest_passed.sh COUNT COMMAND [ARG...]
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: gtest_passed.sh COUNT COMMAND [ARG...]" >&2; exit 2; }
count=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The output goes to a file, not a pipe, which Wine's helpers may hold open.
"$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
[ "$status" = 0 ] || { echo "gtest_passed: the run failed (exit $status)"; exit 1; }
[ "$count" = 1 ] && noun=test || noun=tests
grep -Eq "^\[  PASSED  \] $count $noun\.$(printf '\r')?\$" "$log" \
  || { echo "gtest_passed: expected exactly $count passed $noun"; exit 1; }
! grep -q '^\[  SKIPPED \]' "$log" || { echo "gtest_passed: tests were skipped"; exit 1; }
