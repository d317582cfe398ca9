#!/bin/bash
# Builds the copier's fuzz target with clang and libFuzzer and runs it for
# a while: fuzz/copier.sh [seconds] (default 30).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${TREVALEX_BUILD:-$ROOT/build}/fuzz
mkdir -p "$OUT/copier-corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I"$ROOT" \
  "$ROOT/fuzz/copier_fuzz.cpp" "$ROOT/formlib/browsercommand.cpp" "$ROOT/copier/profile.cpp" \
  "$ROOT/copier/papersizes.cpp" "$ROOT/copier/capsreport.cpp" -o "$OUT/copier_fuzz"
"$OUT/copier_fuzz" -max_total_time="${1:-30}" -max_len=4096 "$OUT/copier-corpus"
