#!/bin/bash
# Builds the virtual scanner's fuzz target (clang, libFuzzer, ASan, UBSan)
# and runs it: fuzz/virtualscanner.sh [work folder] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build/fuzz-virtualscanner}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$WORK/corpus"
VS=$ROOT/outside/virtualscanner
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT" "$ROOT/fuzz/virtualscanner_fuzz.cpp" \
  "$VS"/{bmp_page,capabilities,capability,page_render,profile}.cpp \
  -o "$WORK/virtualscanner_fuzz"
# Seeds: a 2x1 24-bit BMP, a 1x1 1-bit BMP, a one value and an enumeration.
printf '\0BM\x3e\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\2\0\0\0\1\0\0\0\1\0\x18\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\0\0\0\xff\0\0\0' > "$WORK/corpus/bmp24"
printf '\2BM\x42\0\0\0\0\0\0\0\x3e\0\0\0\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\0\x80\0\0\0' > "$WORK/corpus/bmp1"
printf '\1\4\2\7\0\0\0\x2c\1' > "$WORK/corpus/onevalue"
printf '\1\1\1\4\0\3\0\0\0\1\0\0\0\0\0\0\0\0\0\1\0\2\0' > "$WORK/corpus/enumeration"
"$WORK/virtualscanner_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 "$WORK/corpus" 2>&1 | tail -3
