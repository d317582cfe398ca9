#!/bin/bash
# Builds the fuzz target of our image libraries' parsers with clang and
# libFuzzer, then fuzzes for the given seconds (default 60), seeded with the
# reader fixtures. Usage: fuzz/imagecodecs.sh [seconds] [work folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
work=${2:-$root/build-fuzz-imagecodecs}
mkdir -p "$work/corpus"
src=$root/outside/imagecodecs
bin=$work/imagecodecs_fuzz
if [ ! -x "$bin" ] || [ -n "$(find "$src" "$root/fuzz/imagecodecs_fuzz.cpp" -newer "$bin" -name '*.[ch]*' | head -1)" ]; then
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" "$root/fuzz/imagecodecs_fuzz.cpp" \
    "$src"/annotation_file.cpp "$src"/byte_file.cpp "$src"/ccitt_encoder.cpp "$src"/lzw_encoder.cpp \
    "$src"/packbits_encoder.cpp "$src"/pcx_decoder.cpp "$src"/picture_convert.cpp "$src"/tga_decoder.cpp \
    "$src"/tiff_file.cpp -o "$bin"
fi
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=65536 -print_final_stats=1 \
  "$work/corpus" "$root/tests/outside/imagecodecs/fixtures"
