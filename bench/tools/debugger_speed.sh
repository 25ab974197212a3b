#!/bin/sh
# debugger_speed.sh [PROG.vld NEVER_LINE]
#
# The cost of debugging and profiling, side by side in one run, on a program
# (default: the Veldrin build of nimbench, with a breakpoint on a line its
# run never reaches):
#   - the program run by dosrun (no time limit), as the plain figure;
#   - run by veldrin-debug with no breakpoint, and with one on NEVER_LINE,
#     from configurationDone to its exit (through the protocol's test client,
#     bench/tools/debugger_speed.mjs, with tests/dap's npm packages);
#   - run by veldrin-run --profile (build included, a fraction of a second);
#   - and on a generated program of 1,000 lines, the time from a "next"
#     request to its "stopped" event, median and largest of STEPS (default
#     50) steps; beside it the same for the playground's debugger, from the
#     run worker's "next" to its "stopped" answer on the WebAssembly engine
#     in node (bench/tools/engine_debug_steps.mjs; $build/wasm's engine, when
#     it is built).
# Each figure is printed with its ratio to the plain run. Tools are found as
# veldrin-run finds them ($VELDRIN_BUILD, else ./build beside the tree).
set -eu
. "$(dirname "$0")/bench_setup.sh"
source_file=${1:-$top/bench/nim/nimbench.vld}
source_file=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")
steps=${STEPS:-50}

require_tools "$build/compiler/veldrin" "$build/tools/veldrin-build" "$build/tools/veldrin-run" \
  "$build/tools/dosrun" "$build/tools/veldrin-debug"
command -v node > /dev/null || { echo "node is not installed: run scripts/deps.sh" >&2; exit 1; }
[ -d "$top/tests/dap/node_modules/@vscode/debugadapter-testsupport" ] ||
  { echo "tests/dap's npm packages are missing: run scripts/deps.sh" >&2; exit 1; }

make_work debugger-speed
name=$(basename "$source_file")
cp "$source_file" "$work/$name"
# The default line: nimbench's report of a search with no winning move,
# which the search never makes.
never_line=${2:-$(grep -n 'put_char(.-.)' "$work/$name" | head -1 | cut -d: -f1)}
[ -n "$never_line" ] || { echo "give a line the program never reaches" >&2; exit 1; }
(cd "$work" && "$build/tools/veldrin-build" "$name" > /dev/null)
upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
com="$work/${upper%.*}.COM"

# 1,000 lines: a global and 996 statements, each a line of its own.
steps_program="$work/steps.vld"
{
  echo "word a;"
  echo "begin"
  echo "  a = 0;"
  i=0
  while [ $i -lt 996 ]; do echo "  a = a + 1;"; i=$((i + 1)); done
  echo "end"
} > "$steps_program"

seconds() { date +%s.%N; }
start=$(seconds)
(cd "$work" && "$build/tools/dosrun" --time-limit 0 "$com" > /dev/null)
plain=$(calc '%.2f' "$(seconds) - $start")

dap=$(node "$here/debugger_speed.mjs" "$build" "$work/$name" "$never_line" "$steps_program" 10 "$steps")
free=$(echo "$dap" | awk '/^free/ { print $2 }')
breakpoint=$(echo "$dap" | awk '/^breakpoint/ { print $2 }')
next_median=$(echo "$dap" | awk '/^next/ { print $2 }')
next_max=$(echo "$dap" | awk '/^next/ { print $3 }')

engine_next=
if [ -f "$build/wasm/veldrin_engine.js" ]; then
  engine_next=$(node "$here/engine_debug_steps.mjs" "$build/wasm/veldrin_engine.js" "$steps_program" 10 "$steps")
fi

start=$(seconds)
(cd "$work" && "$build/tools/veldrin-run" --time-limit 0 --profile "$name" > /dev/null 2> "$work/profile.txt")
profiled=$(calc '%.2f' "$(seconds) - $start")

echo "program: $name ($(grep -o 'profile: [0-9]* instructions' "$work/profile.txt" | cut -d' ' -f2) instructions)"
printf '%-40s %8s s  %5s\n' "dosrun, plain" "$plain" "1.00"
printf '%-40s %8s s  %5s\n' "veldrin-debug, no breakpoint" "$free" "$(calc '%.2f' "$free / $plain")"
printf '%-40s %8s s  %5s\n' "veldrin-debug, breakpoint at line $never_line" "$breakpoint" "$(calc '%.2f' "$breakpoint / $plain")"
printf '%-40s %8s s  %5s\n' "veldrin-run --profile" "$profiled" "$(calc '%.2f' "$profiled / $plain")"
printf '%-40s %8s ms (largest %s ms, %s steps)\n' "next on a 1,000-line program, median" "$next_median" "$next_max" "$steps"
if [ -n "$engine_next" ]; then
  printf '%-40s %8s ms (largest %s ms, %s steps)\n' "the page's next (engine in node), median" \
    "$(echo "$engine_next" | awk '{ print $2 }')" "$(echo "$engine_next" | awk '{ print $3 }')" "$steps"
fi
