#!/bin/bash
# Starts and stops the news host of the download tests on 127.0.0.1, by
# process id.   downloadserver.sh start|stop STATEDIR PORT
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
action=$1 state=$2 port=$3
mkdir -p "$state"
pidfile=$state/server.pid

listening() {
  python3 - "$port" <<'PY'
import socket, sys
s = socket.socket()
s.settimeout(0.2)
sys.exit(0 if s.connect_ex(("127.0.0.1", int(sys.argv[1]))) == 0 else 1)
PY
}

stop() {
  if [ -f "$pidfile" ]; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    rm -f "$pidfile"
  fi
}

case $action in
  start)
    stop
    if listening; then echo "port $port on 127.0.0.1 is already in use" >&2; exit 1; fi
    nohup python3 "$HERE/downloadserver.py" "$port" </dev/null >"$state/server.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
      listening && exit 0
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.1
    done
    echo "the download test server did not start on port $port" >&2
    exit 1
    ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATEDIR PORT" >&2; exit 2 ;;
esac
