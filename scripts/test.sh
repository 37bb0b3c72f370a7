#!/usr/bin/env bash
# Builds everything and runs every test: the native build (portable logic) and
# the Windows build (run under Wine with a display from Xvfb).
#   usage: scripts/test.sh        (build folder: build/ in the checkout, or $NUVOMA_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine-env.sh"
build=$NUVOMA_BUILD
jobs=$(nproc)

stage_start=$SECONDS
stage() {
  local now=$SECONDS
  [ -n "${stage_name:-}" ] && printf '== stage %-28s %4d s\n' "$stage_name" $((now - stage_start))
  stage_name=$1; stage_start=$now
  [ -n "$1" ] && echo "== $1"
  return 0
}

stage "packages";        bash "$root/scripts/install-packages.sh"
stage "windows deps";    bash "$root/scripts/build-deps.sh" "$build/deps"
stage "configure";
cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S "$root" -B "$build/native-O0" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake -S "$root" -B "$build/native-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVOMA_SANITIZE=ON >/dev/null
cmake -S "$root" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DNUVOMA_DEPS_PREFIX="$build/deps" \
  -DNUVOMA_NATIVE_BUILDS="$build/native;$build/native-O0" >/dev/null
stage "build native";    cmake --build "$build/native" -j "$jobs"
# The -O0 build only serves the cross-build replay check.
cmake --build "$build/native-O0" -j "$jobs" --target arcade-replay
stage "build windows";   cmake --build "$build/windows" -j "$jobs"
stage "wine prefix";     bash "$root/scripts/wine-prefix.sh"

stage "test native"
ctest --test-dir "$build/native" -j "$jobs" --output-on-failure --timeout 300

stage "test native sanitized"
cmake --build "$build/native-sanitize" -j "$jobs"
ctest --test-dir "$build/native-sanitize" -j "$jobs" --output-on-failure --timeout 600

stage "fuzz native"
bash "$root/scripts/fuzz.sh" 25

stage "test windows"
# One wineserver for the whole run, bound to the Xvfb display; every test is
# bounded by ctest's timeout.
export root build jobs
timeout 3000 xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  set -e
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -p >/dev/null 2>&1 </dev/null
  # The first Wine process starts the prefix'"'"'s services, which then live as
  # long as the wineserver: start them with no pipes for them to hold open.
  timeout 120 "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null
  status=0
  ctest --test-dir "$build/windows" -j "$jobs" --output-on-failure --timeout 300 || status=$?
  "$WINESERVER" -k 2>/dev/null || true
  exit $status'
stage ""
