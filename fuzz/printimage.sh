#!/bin/bash
# Builds the image suite's fuzz target (clang, libFuzzer, ASan, UBSan) and
# runs it: fuzz/printimage.sh [work folder] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build/fuzz-printimage}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$WORK/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT" "$ROOT/fuzz/image_dib_fuzz.cpp" "$ROOT/image/dibrules.cpp" \
  -o "$WORK/image_dib_fuzz"
# Seed: a 24-bit DIB of 1 x 1 pixel.
printf '\50\0\0\0\1\0\0\0\1\0\0\0\1\0\30\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\377\0' \
  > "$WORK/corpus/dib24"
"$WORK/image_dib_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 "$WORK/corpus" 2>&1 | tail -3
