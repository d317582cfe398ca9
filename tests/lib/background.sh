#!/bin/sh
# Starts or stops a test server by process id.
#   background.sh start PIDFILE PORT COMMAND...   (waits until PORT listens)
#   background.sh stop PIDFILE
set -eu
action=$1; pidfile=$2; shift 2
case $action in
  start)
    port=$1; shift
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    "$@" </dev/null >/dev/null 2>&1 &
    echo $! > "$pidfile"
    for _ in $(seq 100); do
      if python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 0.2).close()" 2>/dev/null; then
        exit 0
      fi
      sleep 0.05
    done
    echo "server on port $port did not start" >&2
    exit 1 ;;
  stop)
    if [ -f "$pidfile" ]; then
      pid=$(cat "$pidfile")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      rm -f "$pidfile"
    fi ;;
esac
