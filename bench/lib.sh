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

# bench_prepared: for the benches that run the built copier itself. Sets
# BIN (the build's programs; Trevalex.exe must be there), CXX (the cross
# compiler for the small bench programs) and OUT (where they are built).
bench_prepared() {
  BIN="$BUILD/bin"
  [ -f "$BIN/Trevalex.exe" ] || { echo "no $BIN/Trevalex.exe: build first (scripts/setup)" >&2; exit 1; }
  CXX=i686-w64-mingw32-g++-posix
  OUT="$BUILD/bench"
  mkdir -p "$OUT"
}
