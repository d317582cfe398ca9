#!/bin/bash
# Builds the form file parser's fuzz target with clang and libFuzzer and
# runs it for a while: fuzz/gui.sh [work folder] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build/fuzz-gui}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$WORK/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT" "$ROOT/tests/gui/formfile_fuzz.cpp" "$ROOT/gui/formfile.cpp" "$ROOT/gui/colors.cpp" \
  -o "$WORK/formfile_fuzz"
# Seeds: the forms of the program and a small example.
for f in "$ROOT"/forms/*.form; do [ -f "$f" ] && cp -f "$f" "$WORK/corpus/"; done
printf "object A: TA\n Caption = 'x'#13\n S = [a, b]\n L = ('a' 'b')\n object B: TB\n end\nend\n" > "$WORK/corpus/seed.form"
"$WORK/formfile_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 "$WORK/corpus" 2>&1 | tail -3
