#!/bin/bash
# scripts/copy-once as scripts/run uses it on a machine without a screen of
# its own: the real Trevalex.exe, Copy pressed through its window, two grey
# copies printed on CopierPDF, page 1 as a PNG, the copier closed again.
set -uo pipefail
# usage: copy_once_test.sh BUILD_DIR
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(TREVALEX_BUILD=$1 "$root/scripts/copy-once" --copies 2 --grey 2>&1)
status=$?
echo "$out"
fail() { echo "FAILED: $*"; exit 1; }
[ $status = 0 ] || fail "copy-once ended with $status"
pdf=$(echo "$out" | sed -n 's/^copy printed: \(.*\.pdf\) (.*/\1/p')
png=$(echo "$out" | sed -n 's/^page 1 as PNG: //p')
[ -f "$pdf" ] || fail "no PDF named"
[ -f "$png" ] || fail "no PNG named"
trap 'rm -f "$pdf" "$png"' EXIT
[ "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')" = 2 ] || fail "the PDF does not hold the 2 copies"
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
[ "$(dirname "$png")" = "$(dirname "$pdf")" ] || fail "the PNG is not beside the PDF"
# Grey mode: the colour bars come out as greys, so page 1 holds no colour.
colours=$(convert-im6.q16 "$png" -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:) ||
  fail "cannot read $png"
awk -v s="$colours" 'BEGIN { exit !(s < 0.05) }' || fail "page 1 is not grey (saturation $colours)"
