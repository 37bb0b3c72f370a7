#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests (ctest's emulator for the
# Windows build): usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# Without address-space randomisation: Debian's wine64 comes without Wine's
# preloader, so the kernel places the loader's heap at random in the gigabyte
# after it, and about one start in 8000 the heap covers 0x7ffe0000, the page
# that Wine must map at that fixed address for the Windows program. Wine then
# ends the process at once with exit code 1 and prints nothing. The setting
# is inherited by every process that this one starts.
#
# A program that fails gets a line on stderr with its exit code and run time.
wine=${WINE:-/usr/lib/wine/wine64}
start=$(date +%s%N)
setarch "$(uname -m)" -R "$wine" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  printf 'wine-run: %s ended with exit code %d after %d ms\n' \
    "${1:-}" "$status" $(( ($(date +%s%N) - start) / 1000000 )) >&2
fi
exit "$status"
