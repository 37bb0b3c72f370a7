# Sourced: the Wine environment of the build's test prefix.
#   NUVOMA_BUILD: the build folder (default: build/ in the checkout)
_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export NUVOMA_BUILD=${NUVOMA_BUILD:-$_root/build}
export WINEPREFIX=$NUVOMA_BUILD/wine-prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver
unset _root
