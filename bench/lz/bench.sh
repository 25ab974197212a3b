#!/usr/bin/env bash
# Times the native lzbench against the plain C version of the same
# compressor (lz_reference.c, gcc -O2), side by side in one run, on the
# 300 KB mixed text and binary input that make_input.py writes. Both must
# write the same stream and the same dots, and the stream must decode back
# to the input through lzunpack. Each program runs RUNS times (default 3),
# alternating; the best time of each is shown, with the ratio and MB/s.
# Then the Veldrin build (lzbench.vld, compiled by veldrin and run in the DOS
# emulator through veldrin-run, reading VELDRIN.TMP and writing
# VELDRIN.007) once on a VELDRIN_SIZE-byte input of the same kind (default
# 45056: above 40 KB, so its window slides): its stream and dots must equal
# the native build's; it reports the emulated instructions per input byte.
# It takes about a minute and a half; VELDRIN=0 leaves it out.
# The native build and the tools are a Release build in BUILD_DIR (default
# build-bench).
# Usage: bench/lz/bench.sh [SIZE]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
# The usage is the opening comment; the command line as every command's.
usage="usage: bench/lz/bench.sh [SIZE]

$(sed -n '2,/^# Usage/{/^# Usage/d;s/^# \{0,1\}//p;}' "$0")

  -h, --help   show this text
  --version    show the version"
. "$top/scripts/command_line.sh"
refuse_other_options "$@"
build=${BUILD_DIR:-$top/build-bench}
runs=${RUNS:-3}
size=${1:-307200}
veldrin=${VELDRIN:-1}
veldrin_size=${VELDRIN_SIZE:-45056}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(lzbench lzunpack)
[ "$veldrin" = 0 ] || targets+=(veldrin vasm2nasm dosrun veldrin-run)
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)" >/dev/null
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

[ "$veldrin" = 0 ] && exit 0

# The Veldrin build in a directory of its own, where the emulated program
# finds VELDRIN.TMP; the emulator reports "instructions: N" on its error
# output.
mkdir "$work/veldrin"
python3 "$top/bench/lz/make_input.py" "$work/veldrin/VELDRIN.TMP" "$veldrin_size"
"$native" "$work/veldrin.native.lz" "$work/veldrin/VELDRIN.TMP" >"$work/veldrin.native.dots"
start=$(date +%s.%N)
(cd "$work/veldrin" && VELDRIN_BUILD=$build "$build/tools/veldrin-run" --count --time-limit 0 "$top/bench/lz/lzbench.vld" \
  >"$work/veldrin.dots" 2>"$work/veldrin.err") || { cat "$work/veldrin.err" >&2; echo "the Veldrin build failed" >&2; exit 1; }
end=$(date +%s.%N)
cmp "$work/veldrin/VELDRIN.007" "$work/veldrin.native.lz"
cmp "$work/veldrin.dots" "$work/veldrin.native.dots"
count=$(sed -n 's/^instructions: \([0-9]*\)$/\1/p' "$work/veldrin.err" | tail -n 1)
[ -n "$count" ] || { echo "no instruction count from the emulator" >&2; exit 1; }
python3 - "$count" "$veldrin_size" "$(stat -c %s "$work/veldrin/VELDRIN.007")" "$start" "$end" <<'PY'
import sys
count, size, packed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
start, end = float(sys.argv[4]), float(sys.argv[5])
print("  Veldrin (emulated), %d input bytes -> %d, same stream and dots as native:" % (size, packed))
print("                          %d instructions, %.0f per input byte, %.1f s wall"
      % (count, count / size, end - start))
PY
