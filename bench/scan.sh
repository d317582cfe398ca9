#!/bin/bash
# The scanner library's feeder benchmark under Wine: a job of A4 pages at
# 300 dpi (black and white, grey, colour) from the virtual scanner through
# _TolkScanToDib, against the virtual scanner rendering the same pages
# alone. Prints pages per second, the library's share of the time and peak
# memory. Not part of the tests. Needs a build with the scanner library
# and the virtual scanner:
#   TREVALEX_BUILD=/work/main/build-scanner bench/scan.sh [pages]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
pages=${1:-10}
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY
cmake --build "$BUILD" --target scan_bench TolkTW32 VirtualScanner >/dev/null
cd "$BUILD/bin"
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine scan_bench.exe "$pages" </dev/null
