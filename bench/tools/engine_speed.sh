#!/bin/sh
# engine_speed.sh [PROG.vld]
#
# The playground's WebAssembly engine in node beside native dosrun, in one
# run: the program (default: the Veldrin build of nimbench) is compiled and
# assembled once by the native tools, then run
#   - by native dosrun (no time limit), timed by GNU time;
#   - by the engine through engine.js in node (engine.run, timed inside node,
#     so the module's loading is not counted);
# and the ratio of the engine's time to dosrun's is printed (the goal: 2 at
# most). Then engine.compile is timed on a generated program of 1,000 lines
# (bench/compiler/progen.py, seed 1): the best and the median of 20
# compilations, the time the page's worker spends before it shows the .ASM.
# RUNS=N keeps the best of N rounds of the two runs. The engine is the one
# the native build leaves in $VELDRIN_BUILD/wasm (else ./build/wasm).
set -eu
. "$(dirname "$0")/bench_setup.sh"
engine=${VELDRIN_ENGINE:-$build/wasm/veldrin_engine.js}
source_file=${1:-$top/bench/nim/nimbench.vld}
source_file=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")
runs=${RUNS:-1}

require_tools "$build/compiler/veldrin" "$build/tools/vasm" "$build/tools/dosrun" "$gnu_time"
[ -f "$engine" ] || { echo "missing $engine: build with emscripten installed (scripts/deps.sh)" >&2; exit 1; }
command -v node > /dev/null || { echo "node is not installed: run scripts/deps.sh" >&2; exit 1; }

make_work engine-speed
compile_vld "$source_file" "$work"
"$build/tools/vasm" "$asm" "$work/program.com"
python3 "$top/bench/compiler/progen.py" --seed 1 --lines 1000 --vld "$work/GEN.VLD"
mkdir "$work/run"

native_run() {
  (cd "$work/run" && "$gnu_time" -f '%e' -o "$work/time" "$build/tools/dosrun" --time-limit 0 --count \
    "$work/program.com" > "$work/native.out" 2> "$work/native.err")
  native_seconds=$(least "${native_seconds:-99999}" "$(tail -n 1 "$work/time")")
  instructions=$(sed -n 's/^instructions: //p' "$work/native.err")
}
engine_run() {
  (cd "$work/run" && node "$here/engine_speed.mjs" "$engine" "$work/program.com" "$work/GEN.VLD" 20) \
    > "$work/engine" 2> "$work/engine.err" || { cat "$work/engine.err" >&2; exit 1; }
  # shellcheck disable=SC2046  # the figures of the run line
  set -- $(sed -n 's/^run //p' "$work/engine")
  engine_seconds=$(least "${engine_seconds:-99999}" "$1")
  [ "$2" = "$instructions" ] || echo "the engine ran $2 instructions, dosrun $instructions" >&2
}

# The two runs change places from round to round, so that neither always comes first.
round=0
while [ $round -lt "$runs" ]; do
  if [ $((round % 2)) -eq 0 ]; then native_run; engine_run; else engine_run; native_run; fi
  round=$((round + 1))
done
# shellcheck disable=SC2046  # the figures of the compile line
set -- $(sed -n 's/^compile //p' "$work/engine")

# GNU time counts hundredths of a second: a shorter run counts as one.
native_seconds=$(awk "BEGIN { print ($native_seconds < 0.01) ? 0.01 : $native_seconds }")
rate() { calc '%.0f' "$instructions / $1 / 1e6"; }
printf 'program             %s (best of %s runs each), %s instructions; node %s\n' "$name" "$runs" \
  "$instructions" "$(node -v)"
printf 'dosrun (native)     %7.2f s   %s M instructions/s\n' "$native_seconds" "$(rate "$native_seconds")"
printf 'engine in node      %7.2f s   %s M instructions/s\n' "$engine_seconds" "$(rate "$engine_seconds")"
printf 'engine / dosrun     %7.2f\n' "$(calc '%.2f' "$engine_seconds / $native_seconds")"
printf 'engine.compile      %7.1f ms best, %.1f ms median, on %s lines (progen.py seed 1)\n' \
  "$(calc '%.1f' "$1 * 1000")" "$(calc '%.1f' "$2 * 1000")" "$3"
