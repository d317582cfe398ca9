#!/bin/bash
# Builds the scanner library's fuzz target (clang, libFuzzer, ASan, UBSan)
# and runs it: fuzz/scanner.sh [work folder] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build/fuzz-scanner}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$WORK/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT" "$ROOT/fuzz/scanner_fuzz.cpp" \
  "$ROOT"/scanner/{capability_values,capability_report,dib_layout}.cpp \
  -o "$WORK/scanner_fuzz"
# Seeds: a 2 x 2 8-bit DIB with a 2-entry table, and a FIX32 range.
printf '\0\50\0\0\0\2\0\0\0\2\0\0\0\1\0\10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0\0\0\0\0\377\377\377\0\1\0\0\0\0\1\0\0' > "$WORK/corpus/dib"
printf '\1\3\0\7\0\0\30\374\0\0\350\3\0\0\1\0\0\0\0\0\0\0\0\0\0\0' > "$WORK/corpus/range"
"$WORK/scanner_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 "$WORK/corpus" 2>&1 | tail -3
