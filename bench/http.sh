#!/bin/bash
# Benchmark: a download from our local test server (64 MiB unless
# BENCH_HTTP_SIZE gives another size in bytes, 1 byte to 256 MiB), length-delimited
# and chunked, with curl, with a plain Winsock receive loop under Wine (the
# floor on this platform) and with TmsHTTPClient (under Wine). Prints the
# medians of wall and processor time of each and the ratios; the goal is
# TmsHTTPClient within 1.2x of the plain loop. Processor time of the Wine
# side counts the program and the Wine server (which carries its socket
# calls). Last, the processor time of a request that waits 3 s for a
# silent server. A ratio whose divisor was too small to measure (a small
# download's processor time can read 0) prints as "-".
#   bench/http.sh            (uses $TREVALEX_BUILD, default build/)
#   BENCH_HTTP_SIZE=8388608 bench/http.sh
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/env.sh"
PORT=${BENCH_HTTP_PORT:-18090}
SIZE=${BENCH_HTTP_SIZE:-67108864}
# Up to the client's own body limit (the plain loop runs out of room in a
# 32-bit process at 512 MiB).
if ! [[ $SIZE =~ ^[1-9][0-9]{0,9}$ ]] || [ "$SIZE" -gt 268435456 ]; then
  echo "BENCH_HTTP_SIZE must be a number of bytes from 1 to 268435456, not '$SIZE'" >&2
  exit 2
fi
if [ $((SIZE % 1048576)) = 0 ]; then LABEL="$((SIZE / 1048576)) MiB"; else LABEL="$SIZE-byte"; fi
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

RAW="$BUILD/bench/http_raw.exe"
mkdir -p "$BUILD/bench"
i686-w64-mingw32-g++-posix -O2 -static -I"$ROOT" -o "$RAW" "$ROOT/bench/http_raw.cpp" -lws2_32

# One download's wall and processor seconds; the Wine side's processor
# time counts the program and the Wine server (which carries its socket
# calls).
curl_run() {
  python3 -c '
import resource, subprocess, sys, time
t = time.time()
subprocess.run(sys.argv[1:], check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print(time.time() - t, r.ru_utime + r.ru_stime)' curl -s -o /dev/null "$1"
}
wine_run() {  # prints the program's line, its processor time plus the Wine server's
  local ws before after out
  ws=$(wine_server_pid)
  before=$(ticks "$ws")
  out=$("$@" </dev/null 2>/dev/null | tr -d '\r')
  after=$(ticks "$ws")
  [ -n "$out" ] || return 0
  echo "$out" | awk -v ws=$((after - before)) -v hz="$hz" '{ $NF = $NF + ws / hz; print }'
}

RUNS=${RUNS:-3}
echo "$LABEL download, $RUNS interleaved runs of each, medians (seconds; cpu = processor seconds)"
printf "%-8s %8s %8s %8s %8s %8s %8s %9s %9s %9s\n" mode curl_s raw_s inet_s curl_cpu raw_cpu inet_cpu inet/raw inet/curl cpu/raw
for mode in length chunked; do
  path=/big; [ $mode = chunked ] && path=/bigchunked
  url="http://127.0.0.1:$PORT$path?$SIZE"
  rows=()
  for _ in $(seq "$RUNS"); do
    # A download that fails prints nothing: its fields stay empty.
    cwall= ccpu= rbytes= rwall= rcpu= status= ibytes= iwall= icpu=
    read -r cwall ccpu < <(curl_run "$url") || true
    [ -n "$ccpu" ] || { echo "curl download failed" >&2; exit 1; }
    read -r rbytes rwall rcpu < <(wine_run wine "$RAW" 127.0.0.1 "$PORT" "$path?$SIZE") || true
    [ "${rbytes:-0}" -ge "$SIZE" ] || { echo "raw download failed: ${rbytes:-no} bytes" >&2; exit 1; }
    read -r status ibytes iwall icpu < <(wine_run wine "$EXE" "$url") || true
    [ "$status" = 200 ] && [ "$ibytes" = "$SIZE" ] || { echo "download failed: $status $ibytes" >&2; exit 1; }
    rows+=("$cwall $ccpu $rwall $rcpu $iwall $icpu")
  done
  printf "%s\n" "${rows[@]}" | python3 -c '
import statistics, sys
mode = sys.argv[1]
rows = [list(map(float, line.split())) for line in sys.stdin if line.strip()]
med = lambda i: statistics.median(r[i] for r in rows)
def ratio(a, b):
    measured = [r[a] / r[b] for r in rows if r[b] > 0]
    return f"{statistics.median(measured):9.2f}" if measured else "%9s" % "-"
print(f"{mode:8s} {med(0):8.3f} {med(2):8.3f} {med(4):8.3f} {med(1):8.3f} {med(3):8.3f} {med(5):8.3f} "
      f"{ratio(4, 2)} {ratio(4, 0)} {ratio(5, 3)}")' "$mode"
done
echo "(goal: inet/raw at most 1.2, length-delimited and chunked)"

# Waiting must not burn a core: a server that never answers, until the
# 3-second time-out.
ws=$(wine_server_pid)
before=$(ticks "$ws")
read -r status bytes iwall icpu < <(wine "$EXE" "http://127.0.0.1:$PORT/silent" timeout=3 </dev/null 2>/dev/null | tr -d '\r')
after=$(ticks "$ws")
awk -v w="$iwall" -v c="$icpu" -v ws=$((after - before)) -v hz="$hz" 'BEGIN {
  printf "waiting for a silent server: %.2f s, processor %.3f s (%.1f%%)\n", w, c + ws / hz, 100 * (c + ws / hz) / w
}'
