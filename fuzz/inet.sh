#!/bin/bash
# Builds the Internet client suite's fuzz target (clang, libFuzzer, ASan,
# UBSan) and runs it: fuzz/inet.sh [work folder] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-$ROOT/build/fuzz-inet}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$WORK/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$ROOT" "$ROOT/fuzz/inet_fuzz.cpp" \
  "$ROOT"/inet/{chunked,codecs,headers,linebuffer,memorystream,url}.cpp \
  -o "$WORK/inet_fuzz"
# Seeds: one per parser (the first byte picks it).
printf '\0http://server:8080/dir/file.txt' > "$WORK/corpus/url"
printf '\1HTTP/1.1 200 OK\nX-Note: one\n\ttwo\nSubject: =?iso-8859-1?Q?Caf=E9_au_lait?=\n' > "$WORK/corpus/head"
printf '\0021A;name=value' > "$WORK/corpus/chunk"
printf '\3Zm9vYmFy' > "$WORK/corpus/base64"
printf '\4soft=\nbreak=3D\n' > "$WORK/corpus/qp"
printf '\5=?a?B?SGVs?= =?a?Q?lo?= world' > "$WORK/corpus/words"
printf '\6abc\r\nx\ry\r\n' > "$WORK/corpus/lines"
"$WORK/inet_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 "$WORK/corpus" 2>&1 | tail -3
