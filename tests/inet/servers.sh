#!/bin/bash
# Starts and stops the servers of the Internet client tests, by process id:
# our scriptable HTTP server and a tinyproxy instance with Basic
# authentication, both on 127.0.0.1.
#   servers.sh start STATEDIR    servers.sh stop STATEDIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
HTTP_PORT=${INET_HTTP_PORT:-18080}
PROXY_PORT=${INET_PROXY_PORT:-18081}
action=$1 state=$2
mkdir -p "$state"

listening() {  # port
  python3 - "$1" <<'PY'
import socket, sys
s = socket.socket()
s.settimeout(0.2)
sys.exit(0 if s.connect_ex(("127.0.0.1", int(sys.argv[1]))) == 0 else 1)
PY
}

wait_for() {  # port pidfile
  for _ in $(seq 100); do
    listening "$1" && return 0
    if [ -f "$2" ] && ! kill -0 "$(cat "$2")" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "server on port $1 did not start" >&2
  return 1
}

stop_one() {  # pidfile
  if [ -f "$1" ]; then
    pid=$(cat "$1")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$1"
  fi
}

case $action in
  start)
    stop_one "$state/http.pid"
    stop_one "$state/proxy.pid"
    for port in "$HTTP_PORT" "$PROXY_PORT"; do
      if listening "$port"; then echo "port $port on 127.0.0.1 is already in use" >&2; exit 1; fi
    done
    nohup python3 "$HERE/httpserver.py" "$HTTP_PORT" </dev/null >"$state/http.log" 2>&1 &
    echo $! >"$state/http.pid"
    sed "s/@PROXY_PORT@/$PROXY_PORT/" "$HERE/tinyproxy.conf.in" >"$state/tinyproxy.conf"
    nohup tinyproxy -d -c "$state/tinyproxy.conf" </dev/null >"$state/proxy.log" 2>&1 &
    echo $! >"$state/proxy.pid"
    wait_for "$HTTP_PORT" "$state/http.pid"
    wait_for "$PROXY_PORT" "$state/proxy.pid"
    ;;
  stop)
    stop_one "$state/http.pid"
    stop_one "$state/proxy.pid"
    ;;
  *) echo "usage: $0 start|stop STATEDIR" >&2; exit 2 ;;
esac
