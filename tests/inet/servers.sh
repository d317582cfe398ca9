#!/bin/bash
# Starts and stops the servers of the Internet client tests, by process id:
# our scriptable HTTP server and a tinyproxy instance with Basic
# authentication, both on 127.0.0.1.
#   servers.sh start STATEDIR    servers.sh stop STATEDIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BACKGROUND="sh $HERE/../lib/background.sh"
HTTP_PORT=${INET_HTTP_PORT:-18080}
PROXY_PORT=${INET_PROXY_PORT:-18081}
action=$1 state=$2
mkdir -p "$state"

case $action in
  start)
    $BACKGROUND start "$state/http.pid" "$HTTP_PORT" python3 "$HERE/httpserver.py" "$HTTP_PORT"
    sed "s/@PROXY_PORT@/$PROXY_PORT/" "$HERE/tinyproxy.conf.in" >"$state/tinyproxy.conf"
    $BACKGROUND start "$state/proxy.pid" "$PROXY_PORT" tinyproxy -d -c "$state/tinyproxy.conf"
    ;;
  stop)
    $BACKGROUND stop "$state/http.pid"
    $BACKGROUND stop "$state/proxy.pid"
    ;;
  *) echo "usage: $0 start|stop STATEDIR" >&2; exit 2 ;;
esac
