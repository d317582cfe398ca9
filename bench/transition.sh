#!/bin/bash
# The image control's transitions under Wine with our I3SPEC32.DLL: the time
# each effect takes beside the time its delays ask for. Not part of the
# tests. Usage: bench/transition.sh [width height]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_start transition_bench I3SPEC32 imgfake_anno
wine transition_bench.exe "$@" </dev/null
