#!/bin/bash
# scripts/copy-once as scripts/run uses it on a machine without a screen of
# its own: the real Trevalex.exe, Copy pressed through its window, two grey
# copies printed on CopierPDF, page 1 as a PNG, the copier closed again.
# While the copy is made, another program keeps printing jobs of the same
# title on Fax: the PDF named must still be the file of the copier's own
# CUPS job on CopierPDF, not the newest one.
set -uo pipefail
# usage: copy_once_test.sh BUILD_DIR
root=$(cd "$(dirname "$0")/../.." && pwd)
out_folder=/var/spool/cups-pdf/out
fail() { echo "FAILED: $*"; exit 1; }

other=$(mktemp -d)
echo "another program's page" > "$other/page.txt"
( while :; do lp -d Fax -t "Trevalex copy" "$other/page.txt"; sleep 1; done ) >"$other/jobs" 2>/dev/null &
other_pid=$!
# The other program's files go once CUPS has written them.
remove_other_jobs() {
  kill "$other_pid" 2>/dev/null
  wait "$other_pid" 2>/dev/null
  for id in $(sed -n 's/^request id is Fax-\([0-9]*\) .*/\1/p' "$other/jobs"); do
    for _ in $(seq 100); do [ -f "$out_folder/Trevalex_copy-job_$id.pdf" ] && break; sleep 0.2; done
    rm -f "$out_folder/Trevalex_copy-job_$id.pdf"
  done
  rm -rf "$other"
}
trap remove_other_jobs EXIT

out=$(TREVALEX_BUILD=$1 "$root/scripts/copy-once" --copies 2 --grey 2>&1)
status=$?
echo "$out"
[ $status = 0 ] || fail "copy-once ended with $status"
pdf=$(echo "$out" | sed -n 's/^copy printed: \(.*\.pdf\) (.*/\1/p')
png=$(echo "$out" | sed -n 's/^page 1 as PNG: //p')
[ -f "$pdf" ] || fail "no PDF named"
[ -f "$png" ] || fail "no PNG named"
trap 'rm -f "$pdf" "$png"; remove_other_jobs' EXIT
grep -q '^request id is Fax-' "$other/jobs" || fail "the other program printed nothing meanwhile"
job=$(basename "$pdf" | sed -n 's/^Trevalex_copy-job_\([0-9][0-9]*\)\.pdf$/\1/p')
[ -n "$job" ] || fail "$pdf is not named after the copier's job and its number"
grep -q "^CopierPDF-$job " <<<"$(lpstat -W all -o CopierPDF)" || fail "$pdf is not the file of a job of CopierPDF"
[ "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')" = 2 ] || fail "the PDF does not hold the 2 copies"
[ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
[ "$(dirname "$png")" = "$(dirname "$pdf")" ] || fail "the PNG is not beside the PDF"
# Grey mode: the colour bars come out as greys, so page 1 holds no colour.
colours=$(convert-im6.q16 "$png" -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:) ||
  fail "cannot read $png"
awk -v s="$colours" 'BEGIN { exit !(s < 0.05) }' || fail "page 1 is not grey (saturation $colours)"
