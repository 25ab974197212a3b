#!/bin/sh
# dosrun_speed.sh [PROG.vld]
#
# Emulation speed of dosrun beside DOSBox on a generated program (default:
# the Veldrin build of nimbench), in one run: the program is compiled and
# assembled once, then run, one after the other,
#   - by dosrun with --count, which gives the number of instructions;
#   - by dosrun without --count;
#   - by the dosrun at $PEER, when set (another build: say, the one before a
#     change), without --count;
#   - by DOSBox 0.74 (dynamic core, headless, through scripts/dosbox_run.sh)
#     at cycles=fixed 3000000, its fastest setting ($DOSBOX_CYCLES to choose
#     another), and DOSBox on an empty program, which is the cost of its
#     start and stop.
# Then two short programs of programs/ beside this script, each run by
# dosrun, the peer and DOSBox alike: dos_chars.vld, which calls DOS for every
# character it prints, and self_patching.nasm, whose code changes itself
# all the time. Their output must be the same on all three.
# It prints each run's wall-clock time, dosrun's instructions per second and
# peak resident memory, the cost of --count, and the ratios of dosrun's time
# to DOSBox's and to the peer's (below 1: dosrun is faster). RUNS=N (default
# 1) keeps each one's best of N rounds, the runs changing places from round
# to round. Times and memory come from GNU time (Debian package `time`).
# Runs have no time limit. The programs run in a temporary directory. Tools
# are found as veldrin-run finds them ($VELDRIN_BUILD, else ./build beside
# the source tree).
set -eu
. "$(dirname "$0")/bench_setup.sh"
source_file=${1:-$top/bench/nim/nimbench.vld}
source_file=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")
runs=${RUNS:-1}
peer=${PEER:-}
DOSBOX_CYCLES=${DOSBOX_CYCLES:-fixed 3000000}
export DOSBOX_CYCLES

require_tools "$build/compiler/veldrin" "$build/tools/vasm2nasm" "$build/tools/dosrun" "$gnu_time"
[ -z "$peer" ] || require_tools "$peer"
command -v "${DOSBOX:-dosbox}" > /dev/null || { echo "DOSBox is not installed: run scripts/deps.sh" >&2; exit 1; }

make_work dosrun-speed
# assemble_vld SRC COM: SRC compiled by veldrin, its .ASM made into COM by nasm.
assemble_vld() {
  mkdir "$work/compile"
  compile_vld "$1" "$work/compile"
  "$build/tools/vasm2nasm" "$asm" "$work/program.nasm"
  nasm -f bin -w+error -o "$2" "$work/program.nasm"
  rm -r "$work/compile"
}
assemble_vld "$source_file" "$work/program.com"
program_name=$name
assemble_vld "$here/programs/dos_chars.vld" "$work/dos_chars.com"
nasm -f bin -w+error -o "$work/self_patching.com" "$here/programs/self_patching.nasm"
printf '\303' > "$work/empty.com"  # ret: to the int 20h at offset 0
mkdir "$work/run"

# Runs a command in $work/run, its output into $work/out; sets seconds and
# kilobytes (peak RSS).
measure() {
  (cd "$work/run" && "$gnu_time" -f '%e %M' -o "$work/time" "$@" > "$work/out" 2> "$work/err") || {
    status=$?
    cat "$work/err" >&2
    echo "$* ended with status $status" >&2
  }
  # shellcheck disable=SC2046  # the two figures, the last line GNU time writes
  set -- $(tail -n 1 "$work/time")
  seconds=$1
  kilobytes=$2
}

# same_output FIRST WHO: warns unless $work/out holds what FIRST (a file) does.
same_output() {
  cmp -s "$1" "$work/out" || echo "the output of $2 differs from dosrun's" >&2
}

counting_run() {
  measure "$build/tools/dosrun" --time-limit 0 --count "$work/program.com"
  keep_least counting_seconds "$seconds"
  instructions=$(sed -n 's/^instructions: //p' "$work/err")
}
plain_run() {
  measure "$build/tools/dosrun" --time-limit 0 "$work/program.com"
  keep_least plain_seconds "$seconds"
  plain_kilobytes=$kilobytes
  cp "$work/out" "$work/program.out"
}
peer_run() {
  [ -n "$peer" ] || return 0
  measure "$peer" --time-limit 0 "$work/program.com"
  keep_least peer_seconds "$seconds"
  same_output "$work/program.out" "$peer"
}

# timed_run PROGRAM: the short program's runs by dosrun, the peer and DOSBox,
# their best times in PROGRAM_dosrun, PROGRAM_peer and PROGRAM_dosbox.
timed_run() {
  measure "$build/tools/dosrun" --time-limit 0 "$work/$1.com"
  keep_least "$1_dosrun" "$seconds"
  cp "$work/out" "$work/$1.out"
  if [ -n "$peer" ]; then
    measure "$peer" --time-limit 0 "$work/$1.com"
    keep_least "$1_peer" "$seconds"
    same_output "$work/$1.out" "$peer"
  fi
  measure sh "$top/scripts/dosbox_run.sh" "$work/$1.com" "$work/run" "$work/out"
  keep_least "$1_dosbox" "$seconds"
  same_output "$work/$1.out" DOSBox
}

round=0
while [ $round -lt "$runs" ]; do
  if [ $((round % 2)) -eq 0 ]; then
    counting_run
    plain_run
    peer_run
  else
    plain_run
    peer_run
    counting_run
  fi
  measure sh "$top/scripts/dosbox_run.sh" "$work/program.com" "$work/run" "$work/out"
  keep_least dosbox_seconds "$seconds"
  same_output "$work/program.out" DOSBox
  measure sh "$top/scripts/dosbox_run.sh" "$work/empty.com" "$work/run" "$work/out"
  keep_least dosbox_start_seconds "$seconds"
  timed_run dos_chars
  timed_run self_patching
  round=$((round + 1))
done

rate() { calc '%.0f' "$instructions / $1 / 1e6"; }
printf 'program           %s (best of %s runs each)\n' "$program_name" "$runs"
printf 'instructions      %s\n' "$instructions"
printf 'dosrun            %6.2f s   %s M instructions/s   peak RSS %s MB\n' "$plain_seconds" \
  "$(rate "$plain_seconds")" "$(calc '%.1f' "$plain_kilobytes / 1024")"
printf 'dosrun --count    %6.2f s   %s M instructions/s   %+.1f %% against the plain run\n' "$counting_seconds" \
  "$(rate "$counting_seconds")" "$(calc '%.1f' "($counting_seconds / $plain_seconds - 1) * 100")"
if [ -n "$peer" ]; then
  printf 'peer              %6.2f s   %s M instructions/s   (%s)\n' "$peer_seconds" "$(rate "$peer_seconds")" "$peer"
fi
printf 'DOSBox            %6.2f s   %s M instructions/s   (cycles=%s; an empty program: %.2f s)\n' \
  "$dosbox_seconds" "$(rate "$dosbox_seconds")" "$DOSBOX_CYCLES" "$dosbox_start_seconds"
printf 'dosrun / DOSBox   %6.2f     (%.2f against DOSBox less its start; dosrun runs at %.2fx DOSBox'"'"'s speed)\n' \
  "$(calc '%.2f' "$plain_seconds / $dosbox_seconds")" \
  "$(calc '%.2f' "$plain_seconds / ($dosbox_seconds - $dosbox_start_seconds)")" \
  "$(calc '%.2f' "$dosbox_seconds / $plain_seconds")"
[ -z "$peer" ] || printf 'dosrun / peer     %6.2f\n' "$(calc '%.3f' "$plain_seconds / $peer_seconds")"

# timed_line PROGRAM TITLE: the short program's times and ratios.
timed_line() {
  eval "d=\$$1_dosrun b=\$$1_dosbox p=\${$1_peer:-}"
  printf '%-17s %6.2f s   DOSBox %6.2f s   dosrun / DOSBox %5.2f' "$2" "$d" "$b" "$(calc '%.2f' "$d / $b")"
  [ -z "$p" ] || printf '   peer %6.2f s   dosrun / peer %5.3f' "$p" "$(calc '%.3f' "$d / $p")"
  printf '\n'
}
timed_line dos_chars 'DOS per character'
timed_line self_patching 'code changing'
