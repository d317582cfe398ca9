#!/bin/bash
# Builds the communications suite's fuzz target (clang, libFuzzer, ASan,
# UBSan) and runs it: fuzz/comms.sh [work folder] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build/fuzz-comms}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$WORK/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT" "$ROOT/fuzz/comms_fuzz.cpp" \
  "$ROOT"/comms/{str0,telnet,connection_rings}.cpp \
  -o "$WORK/comms_fuzz"
# Seeds: a small table, a negotiation, and data with escapes.
printf '\0STR0\1\0\0\0\52\0\0\0\24\0\0\0\2\0\0\0H\0i\0' > "$WORK/corpus/str0"
printf '\1\1\0\377\375\30ab\377\372\30\1\377\360c\r\0d\377\377' > "$WORK/corpus/telnet"
printf '\2\0\20a\377b\rc\r\nd\r' > "$WORK/corpus/roundtrip"
"$WORK/comms_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 "$WORK/corpus" 2>&1 | tail -3
