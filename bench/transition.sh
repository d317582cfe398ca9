#!/bin/bash
# The image control's transitions under Wine with our I3SPEC32.DLL: the time
# each effect takes beside the time its delays ask for. Not part of the
# tests. Usage: bench/transition.sh [width height]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY
cmake --build "$BUILD" --target transition_bench I3SPEC32 imgfake_anno >/dev/null
cd "$BUILD/bin"
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine transition_bench.exe "$@" </dev/null
