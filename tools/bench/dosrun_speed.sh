#!/bin/sh
# dosrun_speed.sh [PROG.vld [ARGS...]]
#
# Emulation speed of dosrun on a generated program (default: the Veldrin
# build of nimbench). Compiles and assembles the program once, runs it with
# --count to learn how many instructions it executes, then runs it without
# --count (only the interrupt hook and the watchdog) and reports both runs'
# wall-clock time and instructions per second. The program runs in a
# temporary directory. Tools are found as veldrin-run finds them
# ($VELDRIN_BUILD, else ./build beside the source tree).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${VELDRIN_BUILD:-$top/build}
source_file=${1:-$top/bench/nim/nimbench.vld}
[ $# -gt 0 ] && shift
source_file=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")

for tool in "$build/compiler/veldrin" "$build/tools/vasm2nasm" "$build/tools/dosrun"; do
  [ -x "$tool" ] || { echo "missing $tool: build first (or set VELDRIN_BUILD)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dosrun-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
name=$(basename "$source_file")
cp "$source_file" "$work/$name"
upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
(cd "$work" && "$build/compiler/veldrin" "$name") > /dev/null
"$build/tools/vasm2nasm" "$work/${upper%.*}.ASM" "$work/program.nasm"
nasm -f bin -w+error -o "$work/program.com" "$work/program.nasm"

now() { date +%s.%N; }

# One run; prints its seconds. $1: dosrun options.
timed_run() {
  options=$1
  shift
  start=$(now)
  # shellcheck disable=SC2086
  (cd "$work" && "$build/tools/dosrun" --time-limit 0 $options program.com "$@" > /dev/null 2> "$work/err") || {
    status=$?
    cat "$work/err" >&2
    echo "the program ended with status $status" >&2
  }
  end=$(now)
  echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

counting_seconds=$(timed_run --count "$@")
instructions=$(sed -n 's/^instructions: //p' "$work/err")
plain_seconds=$(timed_run "" "$@")

rate() { echo "$instructions $1" | awk '{ printf "%.0f", $1 / $2 / 1e6 }'; }
printf 'program          %s\n' "$name"
printf 'instructions     %s\n' "$instructions"
printf 'plain run        %s s   %s M instructions/s\n' "$plain_seconds" "$(rate "$plain_seconds")"
printf 'counting run     %s s   %s M instructions/s\n' "$counting_seconds" "$(rate "$counting_seconds")"
