#!/bin/bash
# A copy job end to end: feeder jobs of 10 and 30 pages in black and white,
# grey and colour at 300 dpi, collated, 2 copies, through the real copier
# (Copy pressed as a user would, the virtual scanner, the default CUPS PDF
# printer). For each job it prints per page: the whole job (Copy pressed to
# the panel lime again), the virtual scanner's own render time, the TIFF
# save and reload, the print spool (the copier's printer calls), a plain
# print job that sends the same page bitmaps to the same printer with
# StartDoc/StretchDIBits/EndDoc, and the copier's own share: job minus
# render minus plain print, as milliseconds per page and as a share of the
# job; last the copier's peak memory. Figures come from the copier's timing
# trace (TREVALEX_TRACE). Needs a build prepared by scripts/setup.
#   bench/copy.sh             MODES="bw grey colour" PAGES="10 30" RUNS=1
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_prepared
$CXX -O2 -static -o "$OUT/copy_driver.exe" "$ROOT/bench/copy_driver.cpp" -lgdi32
$CXX -O2 -std=c++17 -static -I"$ROOT" -o "$OUT/copy_print.exe" "$ROOT/bench/copy_print.cpp" \
  "$ROOT/copier/copylayout.cpp" "$ROOT/copier/capsreport.cpp" "$ROOT/copier/profile.cpp" \
  "$ROOT/outside/virtualscanner/chart.cpp" \
  "$ROOT/outside/virtualscanner/page_render.cpp" "$ROOT/outside/virtualscanner/profile.cpp" -lgdi32 -lwinspool

wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

# Waits until the printers' queues are empty, so that one job's conversion
# to PDF does not run during the next measurement.
drain() {
  for _ in $(seq 600); do [ -z "$(lpstat -o 2>/dev/null)" ] && return; sleep 0.5; done
}
# Every print job keeps its PDF: the ones of the measured jobs go once the
# queues are empty.
source "$ROOT/scripts/lib/pdfprinter.sh"
first_job=$(( $(printer_jobs CopierPDF | sort -n | tail -1) + 1 ))
remove_pdfs() {
  for id in $(printer_jobs CopierPDF); do
    [ "$id" -ge "$first_job" ] && rm -f "$(job_pdf "Trevalex copy" "$id")" "$(job_pdf "Plain print job" "$id")"
  done
  return 0
}

TRACE="$OUT/copy.trace"
TRACE_WIN=$(winepath -w "$TRACE" 2>/dev/null)
cd "$BIN"
printf "%-7s %5s %8s %8s %8s %8s %8s %8s %8s %7s %9s\n" mode pages job render tiff_sv tiff_ld spool plain own own_% peak_MiB
for mode in ${MODES:-bw grey colour}; do
  case $mode in bw) type=0;; grey) type=1;; colour) type=2;; esac
  for pages in ${PAGES:-10 30}; do
    for _ in $(seq "${RUNS:-1}"); do
      drain
      rm -f "$TRACE"
      job=$(TREVALEX_TRACE="$TRACE_WIN" wine "$OUT/copy_driver.exe" "$mode" "$pages" 2 </dev/null 2>/dev/null | tr -d '\r')
      [ -n "$job" ] || { echo "the copy job ($mode, $pages pages) failed" >&2; exit 1; }
      drain
      read -r plain _ < <(wine "$OUT/copy_print.exe" "$type" 300 "$pages" 2 </dev/null 2>/dev/null | tr -d '\r')
      drain
      remove_pdfs
      python3 - "$TRACE" "$mode" "$pages" "$job" "$plain" <<'PY'
import collections, sys
trace, mode, pages, job, plain = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
sums = collections.defaultdict(float)
peak = 0.0
with open(trace, encoding="ascii", errors="replace") as f:
    for line in f:
        parts = line.split()
        if len(parts) != 3:
            continue
        if parts[0] == "copy.peak_memory_kb":
            peak = max(peak, float(parts[2]))
        else:
            sums[parts[0]] += float(parts[2])
render = sums["copy.scanner.render"]
own = job - render - plain
per = lambda v: v / pages
print(f"{mode:7s} {pages:5d} {per(job):8.1f} {per(render):8.1f} {per(sums['copy.tiff.save']):8.1f} "
      f"{per(sums['copy.tiff.reload']):8.1f} {per(sums['copy.print.spool']):8.1f} {per(plain):8.1f} "
      f"{per(own):8.1f} {100 * own / job:6.1f}% {peak / 1024:9.1f}")
PY
    done
  done
done
echo "(milliseconds per scanned page; own = job - render - plain; goal own <= 15% of the job and the same peak for 10 and 30 pages)"
