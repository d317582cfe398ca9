#!/bin/bash
# The image control's scrolling benchmark under Wine: a 300 dpi A4 page in
# an 800 x 600 control scrolled across at zoom 1 and 0.5; the median time
# of a repaint beside a bare StretchBlt of the same area on the same DC,
# and their ratio (goal: at most 1.2). Not part of the tests.
#   bench/scroll.sh [steps]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
steps=${1:-60}
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY
cmake --build "$BUILD" --target scroll_bench imgfake_anno >/dev/null
cd "$BUILD/bin"
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine scroll_bench.exe "$steps" </dev/null
