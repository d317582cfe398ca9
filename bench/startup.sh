#!/bin/bash
# Times the copier from process start to its main form shown ("Trevalex 3.5"
# visible), against Wine starting an empty Win32 program, both through the
# same small launcher, and prints the ratio. Needs a build (TREVALEX_BUILD,
# default build/) prepared by scripts/setup. Not part of the tests.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/lib/env.sh"
[ -f "$BUILD/display.env" ] && source "$BUILD/display.env" && export DISPLAY
BIN="$BUILD/bin"
[ -f "$BIN/Trevalex.exe" ] || { echo "no $BIN/Trevalex.exe: build first (scripts/setup)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }

CXX=i686-w64-mingw32-g++-posix
OUT="$BUILD/bench"
mkdir -p "$OUT"
$CXX -O2 -municode -static -o "$OUT/startup_wait.exe" "$ROOT/bench/startup_wait.cpp"
$CXX -O2 -mwindows -static -o "$OUT/startup_empty.exe" "$ROOT/bench/startup_empty.cpp"
cp -f "$OUT/startup_empty.exe" "$BIN/startup_empty.exe"
trap 'rm -f "$BIN/startup_empty.exe"' EXIT

wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
cd "$BIN"
hyperfine --warmup 2 --runs "${RUNS:-10}" --export-json "$OUT/startup.json" \
  -n empty "wine '$OUT/startup_wait.exe' startup_empty.exe" \
  -n trevalex "wine '$OUT/startup_wait.exe' Trevalex.exe 'Trevalex 3.5'"
python3 - "$OUT/startup.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
empty, trevalex = results["empty"], results["trevalex"]
print(f"empty program: {empty*1000:.0f} ms, Trevalex to main form: {trevalex*1000:.0f} ms, "
      f"ratio {trevalex/empty:.2f}")
PY
