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
cmake -S "$root" -B "$build/native-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVOMA_TSAN=ON >/dev/null
cmake -S "$root" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DNUVOMA_DEPS_PREFIX="$build/deps" \
  -DNUVOMA_NATIVE_BUILDS="$build/native;$build/native-O0" >/dev/null
stage "build native";    cmake --build "$build/native" -j "$jobs"
# The -O0 build only serves the cross-build replay check.
cmake --build "$build/native-O0" -j "$jobs" --target arcade-replay
stage "build windows";   cmake --build "$build/windows" -j "$jobs"
stage "wine prefix";     bash "$root/scripts/wine-prefix.sh"

stage "test native"
ctest --test-dir "$build/native" -j "$jobs" --output-on-failure --no-tests=error --timeout 300

stage "test native sanitized"
cmake --build "$build/native-sanitize" -j "$jobs"
ctest --test-dir "$build/native-sanitize" -j "$jobs" --output-on-failure --no-tests=error --timeout 600

stage "fuzz native"
bash "$root/scripts/fuzz.sh" 25

stage "test native threads"
# The code that runs threads of its own, under the thread sanitizer.
cmake --build "$build/native-tsan" -j "$jobs" --target native-tests
ctest --test-dir "$build/native-tsan" -j "$jobs" --output-on-failure --no-tests=error --timeout 600 -R '^Online'

stage "test windows"
# Each Windows test program runs on a display and in a Wine prefix of its own
# (one Xvfb and one wineserver each, the prefix a fresh copy of the build's), so
# that no program's windows cover, take the focus from or show up in the screen
# pixels read by another's. The host program is one group (its virtual-desktop
# cases a second); everything else (the arcade program, the replay and import
# checks) the last. The groups run
# at once; each test is bounded by ctest's timeout.
export root build jobs
# ctest discovers the gtest cases of both programs when it starts: once here,
# so that the two runs below only read the lists. Every Wine process runs
# without address-space randomisation (see scripts/wine-run.sh), inherited
# from the commands below.
norandom=(setarch "$(uname -m)" -R)
windows_display() { # starts an Xvfb on a free display; sets display and xvfb_pid
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 300); do [ -s "$fdfile" ] && break; sleep 0.1; done
  display=:$(tr -d '[:space:]' < "$fdfile")
  rm -f "$fdfile"
  [ "$display" != ":" ] || { echo "Xvfb did not start"; kill "$xvfb_pid"; return 1; }
}
windows_group() { # name, ctest selection...: runs the selection on its own display and prefix
  local name=$1 display xvfb_pid status=0
  shift
  local prefix=$build/wine-prefix-$name
  rm -rf "$prefix"
  cp -a --reflink=auto "$WINEPREFIX" "$prefix"
  windows_display || return 1
  DISPLAY=$display WINEPREFIX=$prefix "${norandom[@]}" timeout 3000 bash -c '
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -p >/dev/null 2>&1 </dev/null
    # The first Wine process starts the prefix'"'"'s services, which then live as
    # long as the wineserver: start them with no pipes for them to hold open.
    timeout 120 "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null
    status=0
    ctest --test-dir "$build/windows" -j "$jobs" --output-on-failure --no-tests=error --timeout 300 "$@" || status=$?
    "$WINESERVER" -k 2>/dev/null || true
    exit $status' windows-tests "$@" || status=$?
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  return $status
}
"$WINESERVER" -k 2>/dev/null || true
windows_display
status=0
DISPLAY=$display "${norandom[@]}" timeout 600 ctest --test-dir "$build/windows" -N >/dev/null || status=$?
timeout 60 "$WINESERVER" -w || true # the prefix is copied next: let its server end
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "== listing the windows tests failed"; exit 1; }
logs=$(mktemp -d)
# The host's virtual-desktop cases get a group of their own: once such a
# desktop has run, Wine keeps its size as the screen's for the rest of the
# wineserver's life, and the windows of later programs sit off the screen.
desktops="InstalledProgramOnDesktop|InstalledProgramEditorArea"
windows_group host -L host -E "$desktops" > "$logs/host.txt" 2>&1 & host_pid=$!
windows_group host-desktops -L host -R "$desktops" > "$logs/host-desktops.txt" 2>&1 & desktops_pid=$!
windows_group arcade -LE host > "$logs/arcade.txt" 2>&1 & arcade_pid=$!
status=0
wait "$host_pid" || status=1
wait "$desktops_pid" || status=1
wait "$arcade_pid" || status=1
cat "$logs/host.txt" "$logs/host-desktops.txt" "$logs/arcade.txt"
rm -rf "$logs"
[ "$status" -eq 0 ] || { echo "== windows tests failed"; exit 1; }
stage ""
