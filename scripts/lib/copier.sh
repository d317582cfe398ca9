# Starting, driving and stopping Trevalex.exe in the prepared prefix, from
# build/bin. Sourced by scripts/run and scripts/readme-picture after
# env.sh, with DISPLAY set.

copier_pid=""

# Runs TrevalexDriver.exe (tools/copierdriver.cpp) with the arguments.
driver() {
  wine ./TrevalexDriver.exe "$@" | tr -d '\r'
}

# Starts the copier and waits until it is ready to copy.
start_copier() {
  wine ./Trevalex.exe >/dev/null 2>&1 &
  copier_pid=$!
  driver ready 120 || { echo "the copier did not start (see: wine $BUILD/bin/Trevalex.exe)" >&2; return 1; }
}

# Closes the copier's window and waits for it to end; ends it if it will not.
stop_copier() {
  [ -n "$copier_pid" ] || return 0
  if kill -0 "$copier_pid" 2>/dev/null; then
    driver close 30 || true
    for _ in $(seq 100); do kill -0 "$copier_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$copier_pid" 2>/dev/null || true
  fi
  wait "$copier_pid" 2>/dev/null || true
  copier_pid=""
}
