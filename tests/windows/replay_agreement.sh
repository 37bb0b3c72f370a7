#!/usr/bin/env bash
# Replays one corpus of generated runs (both games, long lander flights with
# many control changes) with the Windows arcade-replay.exe under Wine and with
# each native build, and requires identical output, line for line, including
# the hash of the game state after every record.
#   usage: replay_agreement.sh WINE CORPUS_TOOL WINDOWS_REPLAY NATIVE_REPLAY...
set -euo pipefail
wine=$1 corpus_tool=$2 windows_replay=$3
shift 3
[ "$#" -ge 1 ] || { echo "no native arcade-replay to compare with" >&2; exit 1; }
for tool in "$corpus_tool" "$windows_replay" "$@"; do
  [ -f "$tool" ] || { echo "missing: $tool (is that build made?)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$corpus_tool" > "$work/corpus.txt"
runs=$(wc -l < "$work/corpus.txt")
[ "$runs" -ge 1000 ] || { echo "corpus too small: $runs runs"; exit 1; }

timeout 600 "$wine" "$windows_replay" --state < "$work/corpus.txt" | tr -d '\r' > "$work/windows.txt"
[ "$(wc -l < "$work/windows.txt")" -eq "$runs" ] || { echo "windows replay gave $(wc -l < "$work/windows.txt") of $runs lines"; exit 1; }

status=0
for native in "$@"; do
  "$native" --state < "$work/corpus.txt" > "$work/native.txt"
  if diff -q "$work/windows.txt" "$work/native.txt" >/dev/null; then
    echo "agree: $native ($runs runs)"
  else
    echo "DISAGREE: $native"
    diff "$work/windows.txt" "$work/native.txt" | head -20
    status=1
  fi
done
exit $status
