#!/bin/sh
# vasm_speed.sh [PROG.vld ...]
#
# Assembly time of vasm beside vasm2nasm + nasm, in one run, on the compiler's
# output for each program (default: nimbench, lzbench, and programs of 1 000
# and 2 000 lines made by bench/compiler/progen.py). Each program is compiled
# once; then both ways assemble it RUNS times (default 5) and the best
# wall-clock time of each is printed with the ratio, after a check that the
# two images are the same. Tools come from $VELDRIN_BUILD (default: ./build
# beside the source tree).
set -eu
. "$(dirname "$0")/bench_setup.sh"
runs=${RUNS:-5}
require_tools "$build/compiler/veldrin" "$build/tools/vasm2nasm" "$build/tools/vasm"
command -v nasm > /dev/null || { echo "nasm is not installed: run scripts/deps.sh" >&2; exit 1; }

make_work vasm-speed
if [ $# -eq 0 ]; then
  python3 "$top/bench/compiler/progen.py" --seed 1 --lines 1000 --vld "$work/GEN1000.VLD"
  python3 "$top/bench/compiler/progen.py" --seed 5 --lines 2000 --vld "$work/GEN2000.VLD"
  set -- "$top/bench/nim/nimbench.vld" "$top/bench/lz/lzbench.vld" "$work/GEN1000.VLD" "$work/GEN2000.VLD"
fi

# Best wall-clock seconds of $runs runs of the command.
best_of() {
  python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
best = None
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None or elapsed < best else best
print(f"{best:.4f}")
PY
}

printf '%-14s %8s %8s %10s %10s %7s\n' program lines bytes nasm_s vasm_s ratio
for source in "$@"; do
  mkdir -p "$work/p" && rm -f "$work/p"/*
  compile_vld "$source" "$work/p"
  nasm_time=$(best_of sh -c "'$build/tools/vasm2nasm' '$asm' '$work/p/x.nasm' && nasm -f bin -w+error -o '$work/p/n.com' '$work/p/x.nasm'")
  vasm_time=$(best_of "$build/tools/vasm" "$asm" "$work/p/v.com")
  cmp -s "$work/p/n.com" "$work/p/v.com" || { echo "$name: the images differ" >&2; exit 1; }
  printf '%-14s %8s %8s %10s %10s %7s\n' "${upper%.*}" "$(wc -l < "$asm")" "$(wc -c < "$work/p/v.com")" \
    "$nasm_time" "$vasm_time" "$(python3 -c "print(f'{$nasm_time / $vasm_time:.1f}x')")"
done
