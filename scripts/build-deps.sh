#!/usr/bin/env bash
# Cross-builds the Windows dependencies that Debian does not package for
# MinGW-w64 (jsoncpp, GoogleTest, libpng, libjpeg, HarfBuzz, FriBiDi) from Debian's source
# packages into a prefix. Nothing is vendored; a finished prefix is reused.
#   usage: build-deps.sh PREFIX_DIR
set -euo pipefail

prefix=$(realpath -m "${1:?prefix}")
work="$prefix.work"
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$root/cmake/mingw-w64.cmake"
stamp="$prefix/.complete-v2"
[ -f "$stamp" ] && exit 0

rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"
sources=(libjsoncpp libpng1.6 libjpeg-turbo harfbuzz fribidi)
apt-get source -qq "${sources[@]}" >/dev/null 2>&1 || apt-get source -q "${sources[@]}"

jobs=$(nproc)
cmake_build() { # SRC BUILD ARGS...
  local src=$1 bld=$2; shift 2
  cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0091=NEW -Wno-dev "$@" >/dev/null
  cmake --build "$bld" -j "$jobs" >/dev/null
  cmake --install "$bld" >/dev/null
}

cmake_build libjsoncpp-*/ b-jsoncpp -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
  -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON

cmake_build /usr/src/googletest b-gtest -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON

cmake_build libpng1.6-*/ b-png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_ROOT=/usr/x86_64-w64-mingw32

cmake_build libjpeg-turbo-*/ b-jpeg -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=OFF
# JUCE's JPEG_INTERNALS build needs jpegint.h, and the Windows jconfig.h only
# declares `boolean` when windows.h has not been seen, which breaks JUCE's
# namespaced include: declare it unconditionally.
cp libjpeg-turbo-*/jpegint.h "$prefix/include/"
python3 - "$prefix/include/jconfig.h" <<'PY'
import re, sys
p = sys.argv[1]
s, n = re.subn(r'#ifndef __RPCNDR_H__[^\n]*\ntypedef unsigned char boolean;\s*\n#endif',
               'typedef unsigned char boolean;', open(p).read())
if n != 1:
    sys.exit('jconfig.h: boolean typedef not found')
open(p, 'w').write(s)
PY

# The host's text shaping: HarfBuzz with its own OpenType shaper and glyph
# outlines only (the font bytes come from the system), FriBiDi for the
# bidirectional order.
cmake_build harfbuzz-*/ b-harfbuzz -DBUILD_SHARED_LIBS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_HAVE_FREETYPE=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_GRAPHITE2=OFF \
  -DHB_HAVE_INTROSPECTION=OFF -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_GDI=OFF -DHB_HAVE_DIRECTWRITE=OFF

(cd fribidi-*/ \
  && ./configure -q --host=x86_64-w64-mingw32 --prefix="$prefix" --enable-static --disable-shared \
       CC=x86_64-w64-mingw32-gcc-posix >/dev/null \
  && make -C lib -j "$jobs" >/dev/null 2>&1 && make -C lib install >/dev/null)

cd /
rm -rf "$work"
touch "$stamp"
