#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and adds the
# deb-src line that the cross-built dependencies are fetched with.
set -euo pipefail

packages=(
  cmake ninja-build lld clang libclang-rt-14-dev pkg-config dpkg-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  juce-modules-source
  googletest libgtest-dev libgmock-dev libbenchmark-dev libjsoncpp-dev
  libcpp-httplib-dev libssl-dev iproute2 util-linux
  wine64 fonts-wine fonts-liberation fonts-dejavu-core fonts-wqy-microhei fonts-noto-core fonts-symbola libgnutls30
  xvfb xauth xdotool imagemagick
  python3 python3-fonttools openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

src=/etc/apt/sources.list.d/debian-src.sources
if [ ! -f "$src" ]; then
  # Source packages from the main archive only (the security mirror keeps no sources).
  awk 'BEGIN{RS="";ORS="\n\n"} !/debian-security/' /etc/apt/sources.list.d/debian.sources \
    | sed -e 's/^Types: deb$/Types: deb-src/' > "$src"
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "${need_update:-0}" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  [ ${#missing[@]} -gt 0 ] && apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
exit 0
