#!/bin/bash
# Times the copier from process start to its main form shown ("Trevalex 3.5"
# visible) against a one-window Win32 program (a class, a 461 x 411 window
# with one button, shown) and, second, against an empty program that shows
# no window, all three through the same small launcher, runs interleaved.
# Prints the medians and the ratios, then where the copier's time goes: the
# median of each step of its timing trace (TREVALEX_TRACE) over separate
# traced runs. Needs a build (TREVALEX_BUILD, default build/) prepared by
# scripts/setup. Not part of the tests.
#   bench/startup.sh            RUNS=n sets the timed runs (default 15)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_prepared
$CXX -O2 -municode -static -o "$OUT/startup_wait.exe" "$ROOT/bench/startup_wait.cpp"
$CXX -O2 -mwindows -static -o "$BIN/startup_empty.exe" "$ROOT/bench/startup_empty.cpp"
$CXX -O2 -mwindows -static -o "$BIN/startup_window.exe" "$ROOT/bench/startup_window.cpp"
trap 'rm -f "$BIN/startup_empty.exe" "$BIN/startup_window.exe"' EXIT

wineserver -p 2>/dev/null || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
cd "$BIN"
TRACE="$OUT/startup.trace"
TRACE_WIN=$(winepath -w "$TRACE" 2>/dev/null)
python3 - "$OUT/startup_wait.exe" "$TRACE" "$TRACE_WIN" "${RUNS:-15}" <<'PY'
import os, statistics, subprocess, sys, time
wait, trace, trace_win, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
commands = {
    "copier": ["wine", wait, "Trevalex.exe", "Trevalex 3.5"],
    "window": ["wine", wait, "startup_window.exe", "Startup Window"],
    "empty": ["wine", wait, "startup_empty.exe"],
}
env = dict(os.environ)
env.pop("TREVALEX_TRACE", None)

# Whole launcher command (as a user starting the program sees it) and the
# launcher's own count from starting the program to its window shown.
def run(argv, environment):
    start = time.perf_counter()
    result = subprocess.run(argv, env=environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if result.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed ({result.returncode})")
    return time.perf_counter() - start, float(result.stdout.split()[-1]) / 1000

for name, argv in commands.items():  # warm-up
    run(argv, env)
times = {name: [] for name in commands}
for _ in range(runs):
    for name, argv in commands.items():
        times[name].append(run(argv, env))
print(f"{runs} interleaved runs, medians; 'whole' is the launcher command, 'inner' the launcher's count")
for kind, index in (("whole", 0), ("inner", 1)):
    med = {name: statistics.median(t[index] for t in values) * 1000 for name, values in times.items()}
    ratio = lambda other: statistics.median(a[index] / b[index] for a, b in zip(times["copier"], times[other]))
    print(f"{kind}: copier to main form {med['copier']:.0f} ms, one-window program {med['window']:.0f} ms, "
          f"ratio {ratio('window'):.2f} (goal 1.5)")
    print(f"{kind}: copier to main form {med['copier']:.0f} ms, empty program {med['empty']:.0f} ms, "
          f"ratio {ratio('empty'):.2f}")

# Where the copier's time goes: traced runs, each step's median.
steps = {}
order = []
traced_env = dict(env, TREVALEX_TRACE=trace_win)
for _ in range(max(5, runs // 3)):
    if os.path.exists(trace):
        os.remove(trace)
    run(commands["copier"], traced_env)
    with open(trace, encoding="ascii", errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3 or not parts[0].startswith("startup."):
                continue
            name, at, duration = parts[0], float(parts[1]), float(parts[2])
            if name not in steps:
                steps[name] = []
                order.append(name)
            steps[name].append((at, duration))
print("copier start-up steps (medians over traced runs; 'at' is ms since the launcher started the program):")
print(f"  {'step':40s} {'at':>8s} {'ms':>8s}")
for name in sorted(order, key=lambda n: statistics.median(a for a, _ in steps[n])):
    at = statistics.median(a for a, _ in steps[name])
    duration = statistics.median(d for _, d in steps[name])
    print(f"  {name:40s} {at:8.1f} {duration:8.1f}")
PY
