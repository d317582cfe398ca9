#!/bin/bash
# Builds and runs our libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer; the first fault ends the run).
#
#   fuzz/run.sh [--seconds N] [--work DIR] TARGET...   fuzz each target N seconds (default 60)
#   fuzz/run.sh [--seconds N] [--work DIR] all         every target, one after the other
#   fuzz/run.sh --list                                 the target names
#
# Each target works in DIR/<target> (default build/fuzz/<target>):
#   <target>       the fuzzer, rebuilt when a source, a header it includes
#                  or its source list changed
#   corpus/        inputs found so far (the seed folders are read, never written)
#   crashes/       the input that made it fail (crash-*, timeout-*, leak-*, oom-*)
#   fuzz.log       the whole output of the last run
# On a fault the sanitizer's report (with files and lines) is printed, and
# the run ends with status 1. Replay an input with: DIR/<target>/<target> FILE
#
# Adding a target: write fuzz/<name>_fuzz.cpp (LLVMFuzzerTestOneInput), put
# a few small seed inputs into fuzz/seeds/<name>/, and add a line below. The
# native build gives every target a short run (test fuzz_<name>).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

# name            max input  seed folders besides fuzz/seeds/<name> (- none)  sources, the target first
TARGETS='
comms             4096       -                                  fuzz/comms_fuzz.cpp comms/str0.cpp comms/telnet.cpp comms/connection_rings.cpp
comms_data        4096       -                                  fuzz/comms_data_fuzz.cpp comms/connection.cpp comms/connection_rings.cpp comms/telnet.cpp comms/dispatch_ring.cpp
copier            4096       -                                  fuzz/copier_fuzz.cpp formlib/browsercommand.cpp inet/url.cpp copier/profile.cpp copier/papersizes.cpp copier/capsreport.cpp
gui_formfile      4096       forms                              tests/gui/formfile_fuzz.cpp gui/formfile.cpp gui/colors.cpp
image_dib         4096       -                                  fuzz/image_dib_fuzz.cpp image/dibrules.cpp
messagefile       4096       -                                  fuzz/messagefile_fuzz.cpp image/messagefile.cpp
imagecodecs       65536      tests/outside/imagecodecs/fixtures fuzz/imagecodecs_fuzz.cpp outside/imagecodecs/annotation_file.cpp outside/imagecodecs/byte_file.cpp outside/imagecodecs/ccitt_encoder.cpp outside/imagecodecs/lzw_encoder.cpp outside/imagecodecs/packbits_encoder.cpp outside/imagecodecs/pcx_decoder.cpp outside/imagecodecs/picture_convert.cpp outside/imagecodecs/tga_decoder.cpp outside/imagecodecs/tiff_file.cpp
inet              4096       -                                  fuzz/inet_fuzz.cpp inet/chunked.cpp inet/codecs.cpp inet/headers.cpp inet/linebuffer.cpp inet/memorystream.cpp inet/url.cpp
scanner           4096       -                                  fuzz/scanner_fuzz.cpp scanner/capability_values.cpp scanner/capability_report.cpp scanner/dib_layout.cpp
virtualscanner    4096       -                                  fuzz/virtualscanner_fuzz.cpp outside/virtualscanner/bmp_page.cpp outside/virtualscanner/capabilities.cpp outside/virtualscanner/capability.cpp outside/virtualscanner/page_render.cpp outside/virtualscanner/profile.cpp
'

target_names() { sed -e '/^\s*$/d' -e '/^\s*#/d' <<<"$TARGETS" | awk '{print $1}'; }

usage() {
  sed -n '5,7p' "$0" | sed 's/^# \{0,1\}//' >&2
  echo "targets: $(target_names | tr '\n' ' ')" >&2
  exit 2
}

seconds=60
work=${TREVALEX_BUILD:-$ROOT/build}/fuzz
names=()
while [ $# -gt 0 ]; do
  case $1 in
    --list) target_names; exit 0 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --work) work=${2:?}; shift 2 ;;
    all) mapfile -t names < <(target_names); shift ;;
    -*) usage ;;
    *) names+=("$1"); shift ;;
  esac
done
[ ${#names[@]} -gt 0 ] || usage

# Builds the target, compiling again each source that is older than what
# it was built from (itself, the headers it includes, the flags).
FLAGS=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=all)
build() {
  local name=$1 dir=$2 sources=$3 s o dep stale relink=0 objs=()
  mkdir -p "$dir/obj"
  for s in $sources; do
    o=$dir/obj/$(tr '/' '_' <<<"$s").o
    objs+=("$o")
    stale=0
    if [ ! -f "$o" ] || [ ! -f "$o.d" ] || [ "$(cat "$o.flags" 2>/dev/null)" != "${FLAGS[*]}" ]; then
      stale=1
    else
      while read -r dep; do
        if [ -n "$dep" ] && { [ ! -e "$dep" ] || [ "$dep" -nt "$o" ]; }; then stale=1; break; fi
      done < <(sed -e 's/\\$//' -e 's/^[^ ]*: *//' "$o.d" | tr ' ' '\n')
    fi
    if [ $stale = 1 ]; then
      echo "fuzz $name: compiling $s"
      clang++ "${FLAGS[@]}" -I"$ROOT" -MMD -MF "$o.d" -c "$ROOT/$s" -o "$o"
      printf '%s' "${FLAGS[*]}" > "$o.flags"
      relink=1
    fi
  done
  if [ $relink = 1 ] || [ ! -x "$dir/$name" ] || [ "$(cat "$dir/sources" 2>/dev/null)" != "$sources" ]; then
    clang++ "${FLAGS[@]}" "${objs[@]}" -o "$dir/$name"
    printf '%s' "$sources" > "$dir/sources"
  fi
}

# Prints the fault from the log: the sanitizer's or libFuzzer's report with
# its stack, up to the line naming the input that was written.
report() {
  local log=$1
  awk '/^==[0-9]+==|runtime error:|^INFO: libFuzzer: |ERROR: libFuzzer|^SUMMARY:|==[0-9]+== ERROR/ {on=1}
       on {print}' "$log" | grep -v '^#[0-9]\+\s\+\(NEW\|REDUCE\|pulse\|INITED\)' | head -200
}

run_one() {
  local name=$1 line maxlen seeds sources
  line=$(sed -e '/^\s*$/d' -e '/^\s*#/d' <<<"$TARGETS" | awk -v n="$name" '$1 == n')
  if [ -z "$line" ]; then
    echo "fuzz: no target '$name'" >&2
    usage
  fi
  read -r _ maxlen seeds sources <<<"$line"
  local dir=$work/$name
  mkdir -p "$dir/corpus" "$dir/crashes"
  build "$name" "$dir" "$sources"
  local corpus=("$dir/corpus" "$ROOT/fuzz/seeds/$name")
  if [ "$seeds" != "-" ]; then
    local s
    for s in ${seeds//,/ }; do corpus+=("$ROOT/$s"); done
  fi
  echo "fuzz $name: running ${seconds}s; inputs in $dir/corpus, faults in $dir/crashes"
  local status=0
  # Stack traces with files and lines for every report; the first fault ends the run.
  ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:symbolize=1} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:symbolize=1} \
    "$dir/$name" -max_total_time="$seconds" -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/crashes/" -print_final_stats=1 "${corpus[@]}" >"$dir/fuzz.log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    echo "fuzz $name: FAULT (status $status); the report follows, the whole log is $dir/fuzz.log"
    report "$dir/fuzz.log"
    local input
    input=$(grep -o "Test unit written to [^ ]*" "$dir/fuzz.log" | tail -1 | sed 's/Test unit written to //')
    [ -n "$input" ] && echo "fuzz $name: the input is $input; replay: $dir/$name $input"
    return 1
  fi
  echo "fuzz $name: no fault; $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$dir/fuzz.log" | tail -1)," \
       "$(find "$dir/corpus" -type f | wc -l) inputs in the corpus"
}

failed=0
for n in "${names[@]}"; do
  run_one "$n" || failed=1
done
exit $failed
