# Sourced: the Wine environment of the build's test prefix.
#   NUVOMA_BUILD: the build folder (default: build/ in the checkout)
_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export NUVOMA_BUILD=${NUVOMA_BUILD:-$_root/build}
export WINEPREFIX=$NUVOMA_BUILD/wine-prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver
# Wine processes get a home of their own inside the build, whose .asoundrc
# (written by wine-prefix.sh) gives them one working audio output. The
# user's own home stays in NUVOMA_USER_HOME.
export NUVOMA_USER_HOME=${NUVOMA_USER_HOME:-${HOME:-}}
export HOME=$NUVOMA_BUILD/wine-home
unset _root
