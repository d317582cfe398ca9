# The screen the set-up scripts show windows on. Sourced after env.sh.

# True when $DISPLAY names a screen that answers.
display_answers() {
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# The caller's screen when it answers, else the one scripts/setup recorded
# for the tests in display.env.
use_display() {
  display_answers && return 0
  [ -f "$BUILD/display.env" ] && source "$BUILD/display.env"
  export DISPLAY
}

# A screen of our own: starts Xvfb on the first free display number (size
# WIDTHxHEIGHTxDEPTH, default 1280x1024x24), exports DISPLAY and sets
# xvfb_pid; stop_xvfb ends it again.
xvfb_pid=""
start_xvfb() {
  local numberfile
  numberfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$numberfile" ] && break; sleep 0.1; done
  if [ ! -s "$numberfile" ]; then
    rm -f "$numberfile"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=:$(head -1 "$numberfile")
  rm -f "$numberfile"
}

# Ends the screen of start_xvfb once the programs on it have ended (Wine's
# own end a moment after the last program of the prefix), or after 10 s:
# a program still on it would report a broken connection.
stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  local users
  for _ in $(seq 100); do
    # Only grep is started here, and without DISPLAY: no process of this
    # check counts as a program on the screen.
    users=$(env -u DISPLAY grep -lsz "^DISPLAY=$DISPLAY\$" /proc/[0-9]*/environ || true)
    users=${users//\/proc\/$$\/environ/}
    [ -n "${users//[[:space:]]/}" ] || break
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}
