#!/bin/sh
# dosrun_speed.sh [PROG.vld]
#
# Emulation speed of dosrun beside DOSBox on a generated program (default:
# the Veldrin build of nimbench), in one run: the program is compiled and
# assembled once, then run, one after the other,
#   - by dosrun with --count, which gives the number of instructions;
#   - by dosrun without --count;
#   - by DOSBox 0.74 (dynamic core, cycles=max, headless, through
#     scripts/dosbox_run.sh), and DOSBox on an empty program, which is the
#     cost of its start and stop.
# It prints each run's wall-clock time, dosrun's instructions per second and
# peak resident memory, the cost of --count, and the ratio of dosrun's time
# to DOSBox's (below 1: dosrun is faster). Times and memory come from GNU
# time (Debian package `time`). Runs have no time limit. The program runs in
# a temporary directory. Tools are found as veldrin-run finds them
# ($VELDRIN_BUILD, else ./build beside the source tree).
set -eu
. "$(dirname "$0")/bench_setup.sh"
source_file=${1:-$top/bench/nim/nimbench.vld}
source_file=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")
runs=${RUNS:-1}

require_tools "$build/compiler/veldrin" "$build/tools/vasm2nasm" "$build/tools/dosrun" "$gnu_time"
command -v "${DOSBOX:-dosbox}" > /dev/null || { echo "DOSBox is not installed: run scripts/deps.sh" >&2; exit 1; }

make_work dosrun-speed
compile_vld "$source_file" "$work"
"$build/tools/vasm2nasm" "$asm" "$work/program.nasm"
nasm -f bin -w+error -o "$work/program.com" "$work/program.nasm"
printf '\303' > "$work/empty.com"  # ret: to the int 20h at offset 0
mkdir "$work/run"

# Runs a command in $work/run; sets seconds and kilobytes (peak RSS).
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

counting_run() {
  measure "$build/tools/dosrun" --time-limit 0 --count "$work/program.com"
  counting_seconds=$(least "${counting_seconds:-$seconds}" "$seconds")
  instructions=$(sed -n 's/^instructions: //p' "$work/err")
}
plain_run() {
  measure "$build/tools/dosrun" --time-limit 0 "$work/program.com"
  plain_seconds=$(least "${plain_seconds:-$seconds}" "$seconds")
  plain_kilobytes=$kilobytes
}

# The two dosrun runs change places from round to round, so that neither
# always comes first.
round=0
while [ $round -lt "$runs" ]; do
  if [ $((round % 2)) -eq 0 ]; then
    counting_run
    plain_run
  else
    plain_run
    counting_run
  fi
  measure sh "$top/scripts/dosbox_run.sh" "$work/program.com" "$work/run" "$work/dosbox.out"
  dosbox_seconds=$(least "${dosbox_seconds:-$seconds}" "$seconds")
  measure sh "$top/scripts/dosbox_run.sh" "$work/empty.com" "$work/run" "$work/dosbox.out"
  dosbox_start_seconds=$(least "${dosbox_start_seconds:-$seconds}" "$seconds")
  round=$((round + 1))
done

rate() { calc '%.0f' "$instructions / $1 / 1e6"; }
printf 'program           %s (best of %s runs each)\n' "$name" "$runs"
printf 'instructions      %s\n' "$instructions"
printf 'dosrun            %6.2f s   %s M instructions/s   peak RSS %s MB\n' "$plain_seconds" \
  "$(rate "$plain_seconds")" "$(calc '%.1f' "$plain_kilobytes / 1024")"
printf 'dosrun --count    %6.2f s   %s M instructions/s   %+.1f %% against the plain run\n' "$counting_seconds" \
  "$(rate "$counting_seconds")" "$(calc '%.1f' "($counting_seconds / $plain_seconds - 1) * 100")"
printf 'DOSBox            %6.2f s   %s M instructions/s   (an empty program: %.2f s)\n' "$dosbox_seconds" \
  "$(rate "$dosbox_seconds")" "$dosbox_start_seconds"
printf 'dosrun / DOSBox   %6.2f     (%.2f against DOSBox less its start)\n' \
  "$(calc '%.2f' "$plain_seconds / $dosbox_seconds")" \
  "$(calc '%.2f' "$plain_seconds / ($dosbox_seconds - $dosbox_start_seconds)")"
