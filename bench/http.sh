#!/bin/bash
# Benchmark: a 64 MiB download from our local test server, length-delimited
# and chunked, with TmsHTTPClient (under Wine) and with curl. Prints wall
# time and processor time of each and the ratios; the goal is at most twice
# curl's time. Processor time of the Wine side counts the program and the
# Wine server (which carries its socket calls). Last, the processor time of
# a request that waits 3 s for a silent server.
#   bench/http.sh            (uses $TREVALEX_BUILD, default build/)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
PORT=${BENCH_HTTP_PORT:-18090}
SIZE=${BENCH_HTTP_SIZE:-67108864}
EXE="$BUILD/bin/http_download.exe"
[ -f "$EXE" ] || { echo "build $EXE first (cmake --build \$TREVALEX_BUILD)" >&2; exit 1; }
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY

python3 "$ROOT/tests/inet/httpserver.py" "$PORT" </dev/null >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$PORT/fixed" && break; sleep 0.1; done

wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

ticks() { if [ -n "$1" ]; then awk '{print $14 + $15}' "/proc/$1/stat"; else echo 0; fi; }
# The Wine server of our prefix: its working folder is named after the
# prefix's device and inode.
wine_server_pid() {
  local dir p
  dir=$(printf "server-%x-%x" $(stat -c '%d %i' "$WINEPREFIX"))
  for p in $(pgrep wineserver); do
    case $(readlink "/proc/$p/cwd") in */"$dir") echo "$p"; return;; esac
  done
}
hz=$(getconf CLK_TCK)

printf "%-8s %10s %10s %10s %10s %8s %8s\n" mode curl_s curl_cpu inet_s inet_cpu time_x cpu_x
for mode in length chunked; do
  path=/big; [ $mode = chunked ] && path=/bigchunked
  url="http://127.0.0.1:$PORT$path?$SIZE"
  # curl: wall and processor time of the child process.
  read -r cwall ccpu < <(python3 -c '
import resource, subprocess, sys, time
t = time.time()
subprocess.run(sys.argv[1:], check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(time.time() - t, r.ru_utime + r.ru_stime)' curl -s -o /dev/null "$url")
  # TmsHTTPClient: the program measures the download itself; the Wine
  # server's share is read from /proc around it.
  ws=$(wine_server_pid)
  before=$(ticks "$ws")
  read -r status bytes iwall icpu < <(wine "$EXE" "$url" </dev/null 2>/dev/null | tr -d '\r')
  after=$(ticks "$ws")
  [ "$status" = 200 ] && [ "$bytes" = "$SIZE" ] || { echo "download failed: $status $bytes" >&2; exit 1; }
  awk -v m=$mode -v cw="$cwall" -v cc="$ccpu" -v iw="$iwall" -v ic="$icpu" \
      -v ws=$((after - before)) -v hz="$hz" 'BEGIN {
    ic += ws / hz
    printf "%-8s %10.3f %10.3f %10.3f %10.3f %8.2f %8.2f\n", m, cw, cc, iw, ic, iw / cw, ic / (cc + 0.001)
  }'
done

# Waiting must not burn a core: a server that never answers, until the
# 3-second time-out.
ws=$(wine_server_pid)
before=$(ticks "$ws")
read -r status bytes iwall icpu < <(wine "$EXE" "http://127.0.0.1:$PORT/silent" timeout=3 </dev/null 2>/dev/null | tr -d '\r')
after=$(ticks "$ws")
awk -v w="$iwall" -v c="$icpu" -v ws=$((after - before)) -v hz="$hz" 'BEGIN {
  printf "waiting for a silent server: %.2f s, processor %.3f s (%.1f%%)\n", w, c + ws / hz, 100 * (c + ws / hz) / w
}'
