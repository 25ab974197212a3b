#!/usr/bin/env bash
# Times the native nimbench against the plain C version of the same search
# (nim_reference.c, gcc -O2), side by side in one run: each program is run
# RUNS times (default 7), alternating, and the best time of each is shown,
# with their ratio and the rate of solve calls (23,757,856 per run).
# Then the Veldrin build (nimbench.vld, compiled by veldrin and run in the
# DOS emulator through veldrin-run) once, with its emulated instruction
# count and instructions per solve call; VELDRIN=0 leaves it out (it takes
# about a minute).
# The native build and the tools are a Release build in BUILD_DIR (default
# build-bench).
# Usage: bench/nim/bench.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
# The usage is the opening comment; the command line as every command's.
usage="usage: bench/nim/bench.sh

$(sed -n '2,/^# Usage/{/^# Usage/d;s/^# \{0,1\}//p;}' "$0")

  -h, --help   show this text
  --version    show the version"
. "$top/scripts/command_line.sh"
refuse_other_options "$@"
build=${BUILD_DIR:-$top/build-bench}
runs=${RUNS:-7}
veldrin=${VELDRIN:-1}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(nimbench)
[ "$veldrin" = 0 ] || targets+=(veldrin vasm2nasm dosrun veldrin-run)
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" >/dev/null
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

[ "$veldrin" = 0 ] && exit 0

# The Veldrin build: its output, then the count that the emulator reports
# on its error output as "instructions: N".
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s.%N)
(cd "$work" && VELDRIN_BUILD=$build "$build/tools/veldrin-run" --count --time-limit 0 "$top/bench/nim/nimbench.vld" \
  >"$work/out" 2>"$work/err") || { cat "$work/err" >&2; echo "the Veldrin build failed" >&2; exit 1; }
end=$(date +%s.%N)
if [ "$(cat "$work/out")" != "02+" ] || [ "$(wc -c <"$work/out")" -ne 3 ]; then
  echo "the Veldrin build printed '$(cat "$work/out")', not '02+'" >&2
  exit 1
fi
count=$(sed -n 's/^instructions: \([0-9]*\)$/\1/p' "$work/err" | tail -n 1)
[ -n "$count" ] || { echo "no instruction count from the emulator" >&2; exit 1; }
python3 - "$count" "$start" "$end" <<'PY'
import sys
count, start, end = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
CALLS = 23757856
print("  Veldrin (emulated)      %d instructions, %.1f per solve call, %.1f s wall"
      % (count, count / CALLS, end - start))
PY
