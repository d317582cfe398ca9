#!/bin/bash
# Streams 64 MiB through a Winsock device connection on loopback (raw
# socket, dispatcher with telnet off, telnet on without and with 1 % IAC
# bytes) under Wine and prints the throughput and the ratios.
# Usage: bench/comms.sh   (TREVALEX_BUILD chooses the build folder)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
cmake --build "$BUILD" --target comms_bench >/dev/null
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY
wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
cd "$BUILD/bin" && wine ./comms_bench.exe
