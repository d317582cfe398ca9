#!/bin/bash
# Streams 64 MiB through a Winsock device connection on loopback (raw
# socket, dispatcher with telnet off, telnet on without and with 1 % IAC
# bytes) under Wine, RUNS times interleaved, and prints the median
# throughputs and the ratios: dispatcher against the raw socket, telnet on
# against off.
# Usage: bench/comms.sh   (TREVALEX_BUILD chooses the build folder; MIB=64 RUNS=5)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
cmake --build "$BUILD" --target comms_bench >/dev/null
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
cd "$BUILD/bin" && wine ./comms_bench.exe "${MIB:-64}" "${RUNS:-5}"
