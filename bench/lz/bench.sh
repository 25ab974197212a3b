#!/usr/bin/env bash
# Times the native lzbench against the plain C version of the same
# compressor (lz_reference.c, gcc -O2), side by side in one run, on the
# 300 KB mixed text and binary input that make_input.py writes. Both must
# write the same stream and the same dots, and the stream must decode back
# to the input through lzunpack. Each program runs RUNS times (default 3),
# alternating; the best time of each is shown, with the ratio and MB/s.
# The native build is a Release build in BUILD_DIR (default build-bench).
# Usage: bench/lz/bench.sh [SIZE]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$top/build-bench}
runs=${RUNS:-3}
size=${1:-307200}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target lzbench lzunpack -j "$(nproc)" >/dev/null
native=$build/bench/lz/lzbench
unpack=$build/bench/lz/lzunpack
reference=$build/bench/lz/lz_reference_gcc
gcc -O2 -o "$reference" "$top/bench/lz/lz_reference.c"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$top/bench/lz/make_input.py" "$work/input.bin" "$size"

"$native" "$work/native.lz" "$work/input.bin" >"$work/native.dots"
"$reference" "$work/reference.lz" "$work/input.bin" >"$work/reference.dots"
cmp "$work/native.lz" "$work/reference.lz"
cmp "$work/native.dots" "$work/reference.dots"
"$unpack" "$work/native.lz" "$work/back.bin"
cmp "$work/back.bin" "$work/input.bin"

python3 - "$native" "$reference" "$runs" "$work" <<'PY'
import os, subprocess, sys, time
native, reference, runs, work = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
source = os.path.join(work, "input.bin")
size = os.path.getsize(source)
best = {native: float("inf"), reference: float("inf")}
for _ in range(runs):
    for program in (native, reference):
        start = time.perf_counter()
        subprocess.run([program, os.path.join(work, "timed.lz"), source], stdout=subprocess.DEVNULL, check=True)
        best[program] = min(best[program], time.perf_counter() - start)
packed = os.path.getsize(os.path.join(work, "native.lz"))
flags = open("/proc/cpuinfo").read() if os.path.exists("/proc/cpuinfo") else ""
search = "AVX2" if " avx2" in flags else "SSE2 or 64-bit words"
print("lzbench, %d input bytes -> %d (%.1f %%), same stream as the reference, round trip checked"
      % (size, packed, 100.0 * packed / size))
print("best of %d runs; native search: %s" % (runs, search))
print("  native (C++, Release)   %8.4f s   %7.2f MB/s" % (best[native], size / best[native] / 1e6))
print("  reference (C, gcc -O2)  %8.4f s   %7.2f MB/s" % (best[reference], size / best[reference] / 1e6))
print("  ratio reference/native  %8.1f" % (best[reference] / best[native]))
PY
