#!/usr/bin/env bash
# Builds Nuvoma2 and the demo instrument, installs the instrument in the Wine
# prefix where the host finds it (the common VST3 folder under Program Files)
# and runs Nuvoma2 in a window. Without a DISPLAY it runs on a virtual one and
# saves a screenshot instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/wine-env.sh"
build=$NUVOMA_BUILD

bash "$root/scripts/install-packages.sh"
bash "$root/scripts/build-deps.sh" "$build/deps"
cmake -S "$root" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DNUVOMA_DEPS_PREFIX="$build/deps" >/dev/null
cmake --build "$build/windows" -j "$(nproc)" --target Nuvoma2 fixture-instruments
bash "$root/scripts/wine-prefix.sh"

vst3="$WINEPREFIX/drive_c/Program Files/Common Files/VST3"
mkdir -p "$vst3"
rm -rf "$vst3/Nuvoma2.vst3"
cp -r "$build/windows/fixtures/instruments/standard/Nuvoma2.vst3" "$vst3/"

exe="$build/windows/dist/Nuvoma2.exe"
if [ -n "${DISPLAY:-}" ]; then
  # On a real display, play through the user's own sound set-up.
  HOME=$NUVOMA_USER_HOME exec "$WINE" "$exe" "$@"
fi

# On a virtual display the program plays into the build's null audio output.
echo "No DISPLAY: running on a virtual display; close with Ctrl+C."
shot="$build/nuvoma2-screenshot.png"
export exe shot
exec xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$WINE" "$exe" "$@" &
  pid=$!
  sleep 8 && import -window root "$shot" && echo "Screenshot: $shot"
  wait $pid' bash "$@"
