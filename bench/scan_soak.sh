#!/bin/bash
# Soak benchmark of the scanner library as the copier uses it: the library
# loaded, one A4 colour page scanned and the library freed again for every
# copy, the process's private memory printed after each. Not part of the
# tests. Needs a build with the scanner library and the virtual scanner:
#   bench/scan_soak.sh [copies] [dpi] [reload|once]
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY
cmake --build "$BUILD" --target scan_soak TolkTW32 VirtualScanner >/dev/null
cd "$BUILD/bin"
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine scan_soak.exe "${1:-50}" "${2:-150}" "${3:-reload}" </dev/null
