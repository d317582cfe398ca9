#!/bin/bash
# scripts/run as a newcomer uses it on a machine without a display: its
# help, two copies in a row, each keeping its own PDF, and no screen of its
# own left running afterwards; what it builds is the deliverables, without
# the test programs.
set -uo pipefail
# usage: run_test.sh BUILD_DIR
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
answers() { DISPLAY=$1 xdpyinfo >/dev/null 2>&1; }

# --- help --------------------------------------------------------------------
help=$("$root/scripts/run" --help 2>&1) || fail "scripts/run --help ended with $?"
grep -q 'scripts/run --copies 2 --grey' <<<"$help" || fail "--help does not show the usage"
grep -Eq '^(set|source|[a-z_]+=)' <<<"$help" && fail "--help prints shell: $(grep -E '^(set|source|[a-z_]+=)' <<<"$help")"

# --- two copies without a display ----------------------------------------------
# A display number nobody uses: a run that kept a screen on the number it is
# given would leave it answering.
unused=""
for n in $(seq 150 250); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { unused=$n; break; }
done
pdfs=()
cleanup() {
  for pdf in "${pdfs[@]}"; do rm -f "$pdf" "${pdf%.pdf}-page1.png"; done
}
trap cleanup EXIT
for run in 1 2; do
  out=$(env -u DISPLAY TREVALEX_BUILD="$build" TREVALEX_DISPLAY="$unused" "$root/scripts/run" --bw 2>&1)
  status=$?
  echo "$out" | grep -v '^\['
  [ $status = 0 ] || { fail "run $run ended with $status"; continue; }
  pdf=$(echo "$out" | sed -n 's/^copy printed: \(.*\.pdf\) (.*/\1/p')
  [ -f "$pdf" ] && pdfs+=("$pdf") || fail "run $run names no PDF"
  displays=$( (grep -o 'Xvfb on :[0-9]*' <<<"$out" | cut -d' ' -f3; [ -z "$unused" ] || echo ":$unused") | sort -u)
  for display in $displays; do
    answers "$display" && fail "run $run left a screen running on $display"
  done
done
if [ ${#pdfs[@]} = 2 ]; then
  [ "${pdfs[0]}" != "${pdfs[1]}" ] || fail "both runs printed to ${pdfs[0]}"
  for pdf in "${pdfs[@]}"; do [ -f "$pdf" ] || fail "$pdf is gone after the second run"; done
fi

# --- what scripts/run builds ---------------------------------------------------
if [ -f "$build/build.ninja" ]; then
  commands=$(ninja -C "$build" -t commands deliverables 2>&1) || fail "no target deliverables: $commands"
  for file in Trevalex.exe TolkTW32.dll TolkDEnc.dll CRDE96V3.DLL I3TIF32.DLL I3DXF32.DLL I3SPEC32.DLL \
              ilanot32.dll VirtualScanner.ds TrevalexDriver.exe; do
    grep -q -- "-o bin/$file" <<<"$commands" || fail "the deliverables lack $file"
  done
  built_tests=$(grep -Eo -- '-o bin/[^ ]*(test|fake)[^ ]*|googletest/[^ ]*\.obj' <<<"$commands" | sort -u)
  [ -z "$built_tests" ] || fail "the deliverables build test programs: $built_tests"
fi

[ $failures = 0 ] || exit 1
echo "scripts/run: help, two copies, no screen left behind, deliverables only"
