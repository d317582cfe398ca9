#!/bin/sh
# Starts or stops a test server by process id, on 127.0.0.1.
#   background.sh start PIDFILE PORT COMMAND...   (waits until PORT listens)
#   background.sh stop PIDFILE
set -eu
action=$1; pidfile=$2; shift 2

listening() {
  python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $1), 0.2).close()" 2>/dev/null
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
    port=$1; shift
    stop
    if listening "$port"; then
      echo "port $port on 127.0.0.1 is already in use" >&2
      exit 1
    fi
    "$@" </dev/null >/dev/null 2>&1 &
    echo $! > "$pidfile"
    for _ in $(seq 100); do
      listening "$port" && exit 0
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.05
    done
    echo "server on port $port did not start: $*" >&2
    exit 1 ;;
  stop) stop ;;
  *) echo "usage: $0 start PIDFILE PORT COMMAND... | stop PIDFILE" >&2; exit 2 ;;
esac
