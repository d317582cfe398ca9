#!/bin/bash
# Judges, with libtiff's own tools, the TIFF files our library wrote under
# Wine (imagecodecs_libraries leaves them in the folder given).
set -u
dir=${1:?folder of written files}
status=0
fail() { echo "FAIL: $*"; status=1; }
shopt -s nullglob
files=("$dir"/*.tif)
[ ${#files[@]} -ge 30 ] || fail "only ${#files[@]} files in $dir"
for f in "${files[@]}"; do
  out=$(tiffinfo -D "$f" 2>&1) || fail "tiffinfo $f: $out"
  grep -qiE 'error|warning' <<<"$out" && fail "tiffinfo $f: $out"
  # Each compressed page decodes to the same pixels as our uncompressed one.
  name=$(basename "$f" .tif)
  ref="$dir/${name%-*}-1.tif"
  if [[ $name =~ -(2|3|4|5|32773)$ ]] && [ -f "$ref" ]; then
    out=$(tiffcmp "$ref" "$f" 2>&1) || fail "tiffcmp $ref $f: $out"
    tiffcp -c none "$f" "$dir/copy.tmp" >/dev/null 2>&1 || fail "tiffcp $f"
    rm -f "$dir/copy.tmp"
  fi
done
# The multi-page file: three directories, 300 dpi on each.
m="$dir/multipage.tif"
[ "$(tiffinfo "$m" 2>/dev/null | grep -c 'TIFF Directory')" = 3 ] || fail "$m: not three pages"
[ "$(tiffinfo "$m" 2>/dev/null | grep -c 'Resolution: 300, 300 pixels/inch')" = 3 ] || fail "$m: resolution"
[ $status = 0 ] && echo "all ${#files[@]} files accepted by libtiff"
exit $status
