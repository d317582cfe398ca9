#!/bin/bash
# The scanner library's feeder benchmark under Wine: a job of A4 pages at
# 300 dpi (black and white, grey, colour) from the virtual scanner through
# _TolkScanToDib, against the virtual scanner rendering the same pages
# alone. Prints pages per second, the library's share of the time and peak
# memory. Not part of the tests. Needs a build with the scanner library
# and the virtual scanner:
#   TREVALEX_BUILD=/work/main/build-scanner bench/scan.sh [pages]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pages=${1:-10}
bench_start scan_bench TolkTW32 VirtualScanner
wine scan_bench.exe "$pages" </dev/null
