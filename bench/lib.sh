# What the Wine benchmarks share. Sourced, not run: the build's settings
# and display, and bench_start.
source "$(dirname "$0")/../scripts/lib/env.sh"
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY

# bench_start target...: builds the targets, goes to the build's bin folder
# and starts Wine there, so that its start-up is not in the first timing.
bench_start() {
  cmake --build "$BUILD" --target "$@" >/dev/null
  cd "$BUILD/bin"
  wineserver -p 2>/dev/null || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
