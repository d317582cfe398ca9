#!/bin/bash
# Builds the message file readers' fuzz target with clang and libFuzzer and
# runs it for a while: fuzz/messagefile.sh [work folder] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build/fuzz-messagefile}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$WORK/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT" "$ROOT/fuzz/messagefile_fuzz.cpp" "$ROOT/image/messagefile.cpp" \
  -o "$WORK/messagefile_fuzz"
# Seeds: a message file and a credit list.
cp -f "$ROOT/tests/image/fixtures/hello.scm" "$WORK/corpus/"
printf 'Credits\r\n255\r\n-16\r\nArial\r\n12\r\n0101\r\n65280\r\n2\r\nFirst\r\n\r\nLast\r\n' > "$WORK/corpus/seed.cms"
"$WORK/messagefile_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 "$WORK/corpus" 2>&1 | tail -3
