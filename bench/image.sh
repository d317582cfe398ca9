#!/bin/bash
# The image control's page benchmark under Wine: 20 A4 pages at 300 dpi
# saved into a new multi-page TIFF and loaded back page by page, as CCITT
# group 4 and as LZW. Prints time per page and memory per page; memory
# must stay flat while pages are appended. Not part of the tests.
# Needs a build with the image suite and the codec libraries:
#   TREVALEX_BUILD=/work/main/build-image bench/image.sh [pages]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
pages=${1:-20}
bench_start image_bench imgfake_anno
for mode in g4 lzw; do
  wine image_bench.exe "$mode" "$pages" "image_bench_$mode.tif" </dev/null
  tiffinfo "image_bench_$mode.tif" 2>/dev/null | grep -c '^TIFF Directory' | sed 's/^/pages in file (libtiff): /'
  rm -f "image_bench_$mode.tif"
  echo
done
