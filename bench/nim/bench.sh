#!/usr/bin/env bash
# Times the native nimbench against the plain C version of the same search
# (nim_reference.c, gcc -O2), side by side in one run: each program is run
# RUNS times (default 7), alternating, and the best time of each is shown,
# with their ratio and the rate of solve calls (23,757,856 per run).
# The native build is a Release build in BUILD_DIR (default build-bench).
# Usage: bench/nim/bench.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build-bench}
runs=${RUNS:-7}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target nimbench -j "$(nproc)" >/dev/null
native=$build/bench/nim/nimbench
reference=$build/bench/nim/nim_reference
gcc -O2 -o "$reference" "$top/bench/nim/nim_reference.c"

for program in "$native" "$reference"; do
  output=$("$program")
  if [ "$output" != "02+" ]; then
    echo "$program printed '$output', not '02+'" >&2
    exit 1
  fi
done

python3 - "$native" "$reference" "$runs" <<'PY'
import subprocess, sys, time
native, reference, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
CALLS = 23757856
best = {native: float("inf"), reference: float("inf")}
for _ in range(runs):
    for program in (native, reference):
        start = time.perf_counter()
        subprocess.run([program], stdout=subprocess.DEVNULL, check=True)
        best[program] = min(best[program], time.perf_counter() - start)
print("nimbench, best of %d runs, %d calls of solve each" % (runs, CALLS))
print("  native (C++, Release)   %8.4f s   %6.1f M calls/s" % (best[native], CALLS / best[native] / 1e6))
print("  reference (C, gcc -O2)  %8.4f s   %6.1f M calls/s" % (best[reference], CALLS / best[reference] / 1e6))
print("  ratio reference/native  %8.2f" % (best[reference] / best[native]))
PY
