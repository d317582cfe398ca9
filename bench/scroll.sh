#!/bin/bash
# The image control's scrolling benchmark under Wine: a 300 dpi A4 page in
# an 800 x 600 control scrolled across at zoom 1 and 0.5; the median time
# of a repaint beside a bare StretchBlt of the same area on the same DC,
# and their ratio (goal: at most 1.2). Not part of the tests.
#   bench/scroll.sh [steps]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
steps=${1:-60}
bench_start scroll_bench imgfake_anno
wine scroll_bench.exe "$steps" </dev/null
