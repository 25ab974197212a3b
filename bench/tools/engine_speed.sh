#!/bin/sh
# engine_speed.sh [PROG.vld]
#
# The playground's WebAssembly engine in node beside native dosrun, in one
# run: the program (default: the Veldrin build of nimbench) is compiled and
# assembled once by the native tools, then run
#   - by native dosrun as built (no time limit), timed by GNU time: with the
#     recompiler where the core has one;
#   - by native dosrun's interpreter alone (CPU8086_TRANSLATE_AFTER=never),
#     the design the engine shares;
#   - by the engine through engine.js in node (engine.run, timed inside node,
#     so the module's loading is not counted);
#   - by the engine at $PEER_ENGINE, when set (another build's
#     veldrin_engine.js: say, the one before a change), alike;
# and the ratios of the engine's time to each dosrun's and to the peer's
# are printed (the goal: 1.5 at most against the interpreter). Then
# engine.compile is timed on a generated program of 1,000 lines
# (bench/compiler/progen.py, seed 1): the best and the median of 20
# compilations, the time the page's worker spends before it shows the .ASM.
# RUNS=N keeps the best of N rounds of the runs, which change places from
# round to round. The engine is the one the native build leaves in
# $VELDRIN_BUILD/wasm (else ./build/wasm), or $VELDRIN_ENGINE.
set -eu
. "$(dirname "$0")/bench_setup.sh"
engine=${VELDRIN_ENGINE:-$build/wasm/veldrin_engine.js}
source_file=${1:-$top/bench/nim/nimbench.vld}
source_file=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")
runs=${RUNS:-1}
peer=${PEER_ENGINE:-}

require_tools "$build/compiler/veldrin" "$build/tools/vasm" "$build/tools/dosrun" "$gnu_time"
[ -f "$engine" ] || { echo "missing $engine: build with emscripten installed (scripts/deps.sh)" >&2; exit 1; }
[ -z "$peer" ] || [ -f "$peer" ] || { echo "missing $peer (PEER_ENGINE)" >&2; exit 1; }
command -v node > /dev/null || { echo "node is not installed: run scripts/deps.sh" >&2; exit 1; }

make_work engine-speed
compile_vld "$source_file" "$work"
"$build/tools/vasm" "$asm" "$work/program.com"
python3 "$top/bench/compiler/progen.py" --seed 1 --lines 1000 --vld "$work/GEN.VLD"
mkdir "$work/run"

# native_run VARIABLE [ENV...]: a run of dosrun, its best time kept in VARIABLE.
native_run() {
  seconds=$1
  shift
  (cd "$work/run" && env "$@" "$gnu_time" -f '%e' -o "$work/time" "$build/tools/dosrun" --time-limit 0 --count \
    "$work/program.com" > "$work/native.out" 2> "$work/native.err")
  keep_least "$seconds" "$(tail -n 1 "$work/time")"
  instructions=$(sed -n 's/^instructions: //p' "$work/native.err")
}
# engine_run VARIABLE ENGINE.js: a run of the engine, its best time kept in
# VARIABLE and its figures in $work/VARIABLE.
engine_run() {
  (cd "$work/run" && node "$here/engine_speed.mjs" "$2" "$work/program.com" "$work/GEN.VLD" 20) \
    > "$work/$1" 2> "$work/engine.err" || { cat "$work/engine.err" >&2; exit 1; }
  # shellcheck disable=SC2046  # the figures of the run line
  set -- "$1" $(sed -n 's/^run //p' "$work/$1")
  keep_least "$1" "$2"
  [ "$3" = "$instructions" ] || echo "the engine ran $3 instructions, dosrun $instructions" >&2
}
round_of_runs() {
  case $1 in
    0) native_run native_seconds ;;
    1) native_run interpreter_seconds CPU8086_TRANSLATE_AFTER=never ;;
    2) [ -z "$peer" ] || engine_run peer_seconds "$peer" ;;
    3) engine_run engine_seconds "$engine" ;;
  esac
}

native_seconds='' interpreter_seconds='' peer_seconds='' engine_seconds=''
# The runs change places from round to round, so that none always comes first.
round=0
while [ $round -lt "$runs" ]; do
  for run in 0 1 2 3; do round_of_runs $(((run + round) % 4)); done
  round=$((round + 1))
done
# shellcheck disable=SC2046  # the figures of the compile line
set -- $(sed -n 's/^compile //p' "$work/engine_seconds")

# GNU time counts hundredths of a second: a shorter run counts as one.
at_least_hundredth() { awk "BEGIN { print ($1 < 0.01) ? 0.01 : $1 }"; }
native_seconds=$(at_least_hundredth "$native_seconds")
interpreter_seconds=$(at_least_hundredth "$interpreter_seconds")
rate() { calc '%.0f' "$instructions / $1 / 1e6"; }
ratio() { calc '%.2f' "$engine_seconds / $1"; }
printf 'program             %s (best of %s runs each), %s instructions; node %s\n' "$name" "$runs" \
  "$instructions" "$(node -v)"
printf 'dosrun (native)     %7.2f s   %s M instructions/s, as built\n' "$native_seconds" "$(rate "$native_seconds")"
printf 'dosrun interpreter  %7.2f s   %s M instructions/s, CPU8086_TRANSLATE_AFTER=never\n' "$interpreter_seconds" \
  "$(rate "$interpreter_seconds")"
[ -z "$peer" ] || printf 'peer engine         %7.2f s   %s M instructions/s, %s\n' "$peer_seconds" "$(rate "$peer_seconds")" "$peer"
printf 'engine in node      %7.2f s   %s M instructions/s\n' "$engine_seconds" "$(rate "$engine_seconds")"
printf 'engine / dosrun     %7.2f as built, %s against the interpreter\n' "$(ratio "$native_seconds")" \
  "$(ratio "$interpreter_seconds")"
[ -z "$peer" ] || printf 'engine / peer       %7.2f\n' "$(ratio "$peer_seconds")"
printf 'engine.compile      %7.1f ms best, %.1f ms median, on %s lines (progen.py seed 1)\n' \
  "$(calc '%.1f' "$1 * 1000")" "$(calc '%.1f' "$2 * 1000")" "$3"
