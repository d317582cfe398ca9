# Shared settings of the set-up scripts. Sourced, not run.
# TREVALEX_BUILD chooses the build folder (default: build/ in the checkout),
# so that several work trees or helpers can build side by side.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${TREVALEX_BUILD:-$ROOT/build}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
export WINEPREFIX=${WINEPREFIX:-$BUILD/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
WINDIR_UNIX=$WINEPREFIX/drive_c/windows
