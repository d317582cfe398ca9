#!/bin/bash
# Judges the TIFF files the image control wrote (listed in manifest.txt by
# image_tests) with libtiff's own tools: compression, depth, page count,
# resolution, that every page decodes (tiffcp), and probe pixels of the
# first page decoded by ImageMagick's libtiff reader.
#   manifest line: file|compression|bits|pages|x,y=rrggbb ...|resolution
set -uo pipefail
dir=${1:?folder of the saved files}
manifest=$dir/manifest.txt
# No manifest: image_tests had no codec libraries to save with (skipped).
[ -f "$manifest" ] || { echo "no manifest in $dir: nothing was saved"; exit 77; }
failures=0
fail() { echo "FAIL $1: $2"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

while IFS='|' read -r file compression bits pages probes resolution; do
  file=${file%$'\r'}; resolution=${resolution%$'\r'}
  path=$dir/$file
  [ -f "$path" ] || { fail "$file" "missing"; continue; }
  info=$(tiffinfo "$path" 2>&1) || { fail "$file" "tiffinfo refused it: $info"; continue; }
  n=$(grep -c '^TIFF Directory' <<<"$info")
  [ "$n" = "$pages" ] || fail "$file" "$n pages, expected $pages"
  # Every page: the compression and depth asked for.
  while read -r scheme; do
    [ "$scheme" = "$compression" ] || fail "$file" "compression '$scheme', expected '$compression'"
  done < <(sed -n 's/^ *Compression Scheme: //p' <<<"$info")
  bps=$(sed -n 's/^ *Bits\/Sample: //p' <<<"$info" | head -1)
  spp=$(sed -n 's/^ *Samples\/Pixel: //p' <<<"$info" | head -1)
  [ "$(( bps * ${spp:-1} ))" = "$bits" ] || fail "$file" "$bps bits x ${spp:-1} samples, expected $bits bits"
  if [ "$resolution" != 0 ]; then
    r=$(grep -c "Resolution: $resolution, $resolution" <<<"$info")
    [ "$r" = "$pages" ] || fail "$file" "resolution $resolution on $r of $pages pages"
  fi
  tiffcp -c none "$path" "$work/decoded.tif" >/dev/null 2>&1 || fail "$file" "tiffcp cannot decode it"
  for probe in $probes; do
    xy=${probe%%=*}; want=${probe#*=}
    got=$(convert "$path[0]" -crop "1x1+${xy%,*}+${xy#*,}" -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \n')
    [ "$got" = "$want" ] || fail "$file" "pixel $xy is $got, expected $want"
  done
done < "$manifest"

count=$(grep -c . "$manifest")
echo "$count files checked, $failures failures"
[ "$failures" = 0 ]
