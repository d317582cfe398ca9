#!/bin/bash
# Benchmark: an A4 page at 300 dpi (2480 x 3508) written as CCITT group 4
# (black and white) and as LZW (grey and colour), with our encoder and with
# libtiff's tiffcp, on the same pixels, natively. Prints both times and
# sizes and their ratios (ours / libtiff). Goal: time ratio <= 1, size
# ratio <= 1.02. Not part of the tests. Usage: bench/tiff.sh [repeats]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repeats=${1:-5}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
src=$root/outside/imagecodecs
g++ -std=c++17 -O2 -DNDEBUG -I"$root" "$root/bench/tiff_bench.cpp" "$src"/byte_file.cpp \
  "$src"/ccitt_encoder.cpp "$src"/lzw_encoder.cpp "$src"/packbits_encoder.cpp "$src"/tiff_file.cpp \
  -o "$work/tiff_bench"

# A page of text over a photo-like background: lines of text, boxes and a
# gradient, the same for every run.
text=$(for i in $(seq 1 60); do printf 'Line %02d: The quick brown fox jumps over the lazy dog 0123456789.\\n' "$i"; done)
convert -size 2480x3508 gradient:'#f4e8d0-#c8d8f0' \
  -fill '#304080' -draw 'rectangle 200,300 2280,420' -fill black -font DejaVu-Sans -pointsize 34 \
  -annotate +200+600 "$text" -fill '#a03020' -draw 'circle 1900,3000 2100,3100' "$work/page.png"
convert "$work/page.png" -colorspace gray -threshold 60% "$work/page.pbm"
convert "$work/page.png" -colorspace gray -depth 8 "$work/page.pgm"
convert "$work/page.png" -depth 8 "$work/page.ppm"

best_of() {  # command...: best wall time in ms
  local best=999999999 t0 t1
  for _ in $(seq "$repeats"); do
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    (( (t1 - t0) / 1000 < best )) && best=$(( (t1 - t0) / 1000 ))
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

printf '%-22s %10s %10s %10s %12s %12s %10s\n' case "ours ms" "libtiff ms" "time x" "ours bytes" "libtiff" "size x"
for c in "bw-g4 pbm 4 g4" "grey-lzw pgm 5 lzw" "colour-lzw ppm 5 lzw"; do
  set -- $c
  name=$1 ext=$2 code=$3 opt=$4
  # libtiff starts from the same pixels, uncompressed, in one strip per
  # 64 KB as ours; tiffcp then compresses them.
  "$work/tiff_bench" "$work/page.$ext" "$work/$name-plain.tif" 1 1 >/dev/null
  # Both timed as whole runs of a program that reads the uncompressed
  # pixels and writes the compressed file.
  ours_ms=$(best_of "$work/tiff_bench" "$work/page.$ext" "$work/$name-ours.tif" "$code" 1)
  ours_bytes=$(stat -c %s "$work/$name-ours.tif")
  lib_ms=$(best_of tiffcp -c "$opt" "$work/$name-plain.tif" "$work/$name-libtiff.tif")
  lib_bytes=$(stat -c %s "$work/$name-libtiff.tif")
  tiffcmp "$work/$name-ours.tif" "$work/$name-libtiff.tif" >/dev/null || echo "warning: $name pixels differ"
  awk -v n="$name" -v om="$ours_ms" -v lm="$lib_ms" -v ob="$ours_bytes" -v lb="$lib_bytes" \
    'BEGIN { printf "%-22s %10.1f %10.1f %10.2f %12d %12d %10.3f\n", n, om, lm, om / lm, ob, lb, ob / lb }'
done
