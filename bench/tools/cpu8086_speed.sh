#!/bin/sh
# cpu8086_speed.sh [PROG.vld]
#
# Speed of the 8086 core alone on a generated program (default: the Veldrin
# build of nimbench), side by side in one run with DOSBox's dynamic core
# (scripts/dosbox_run.sh) when DOSBox is installed. Builds the .COM once with
# veldrin-build, runs it on cpu8086-bench (the core with int 21h functions
# 02h, 09h and 4Ch), then under DOSBox, and prints both times, the core's
# instructions per second and peak resident memory, and the ratio. RUNS=N
# (default 1) runs each N times, alternating, and keeps each one's best time:
# on a shared machine the load changes within a run. PEER=PATH runs another
# build of cpu8086-bench beside this one in every round (say, the core
# before a change) and prints its time and the ratio of the two. DEBUG=1
# also runs, in every round, the core with a breakpoint that is never
# reached (on the program's last byte, among its strings) and the core with
# the execution profile on, and prints their times against the plain run's.
# Tools are found as tools/veldrin-run finds them ($VELDRIN_BUILD, else
# ./build beside the source tree).
set -eu
. "$(dirname "$0")/bench_setup.sh"
source_file=${1:-$top/bench/nim/nimbench.vld}
runs=${RUNS:-1}

require_tools "$build/tools/veldrin-build" "$build/bench/tools/cpu8086-bench" "$gnu_time"

make_work cpu8086-speed
name=$(basename "$source_file")
cp "$source_file" "$work/$name"
"$build/tools/veldrin-build" "$work/$name" -o "$work/PROGRAM.COM" > /dev/null
mkdir "$work/run"

now() { date +%s.%N; }
seconds_between() { echo "$1 $2" | awk '{ printf "%.2f", $2 - $1 }'; }
best() {  # best SO_FAR NEW: the smaller, or NEW when there is none yet
  if [ -z "$1" ]; then echo "$2"; else echo "$1 $2" | awk '{ print ($2 < $1) ? $2 : $1 }'; fi
}

have_dosbox=yes
command -v "${DOSBOX:-dosbox}" > /dev/null || have_dosbox=
peer=${PEER:-}
[ -z "$peer" ] || require_tools "$peer"
debug=${DEBUG:-}
last_byte=$(printf '%X' $((0x8100 + $(wc -c < "$work/PROGRAM.COM") - 1)))
core_seconds= peer_seconds= dosbox_seconds= break_seconds= profile_seconds=
# debug_run VARIABLE OPTION...: the core with OPTIONs, its best time in VARIABLE.
debug_run() {
  variable=$1
  shift
  start=$(now)
  "$build/bench/tools/cpu8086-bench" "$@" "$work/PROGRAM.COM" > "$work/debug.out" 2> "$work/debug.err" ||
    echo "the program ended with status $? on the core with $*" >&2
  end=$(now)
  eval "$variable=\$(best \"\$$variable\" \"\$(seconds_between \"\$start\" \"\$end\")\")"
  cmp -s "$work/core.out" "$work/debug.out" || echo "the output differs with $*" >&2
}
core_run() {
  start=$(now)
  "$gnu_time" -f 'rss %M' -o "$work/rss" "$build/bench/tools/cpu8086-bench" "$work/PROGRAM.COM" \
    > "$work/core.out" 2> "$work/core.err" || echo "the program ended with status $? on the core" >&2
  end=$(now)
  core_seconds=$(best "$core_seconds" "$(seconds_between "$start" "$end")")
}
peer_run() {
  start=$(now)
  "$peer" "$work/PROGRAM.COM" > "$work/peer.out" 2> "$work/peer.err" ||
    echo "the program ended with status $? on the peer" >&2
  end=$(now)
  peer_seconds=$(best "$peer_seconds" "$(seconds_between "$start" "$end")")
}
round=0
while [ $round -lt "$runs" ]; do
  round=$((round + 1))
  # With a peer, the two change places from round to round.
  if [ -n "$peer" ] && [ $((round % 2)) -eq 0 ]; then peer_run; core_run; else core_run; [ -z "$peer" ] || peer_run; fi
  if [ -n "$debug" ]; then
    debug_run break_seconds --break "$last_byte"
    debug_run profile_seconds --profile
    [ "$(sed -n 's/^profiled //p' "$work/debug.err")" = "$(sed -n 's/^instructions //p' "$work/debug.err")" ] ||
      echo "the profile's counts do not add up to the instructions run" >&2
  fi
  [ -n "$have_dosbox" ] || continue
  start=$(now)
  "$top/scripts/dosbox_run.sh" "$work/PROGRAM.COM" "$work/run" "$work/dosbox.out" || true
  end=$(now)
  dosbox_seconds=$(best "$dosbox_seconds" "$(seconds_between "$start" "$end")")
done

instructions=$(sed -n 's/^instructions //p' "$work/core.err")
printf 'program           %s (best of %s runs each)\n' "$name" "$runs"
printf 'instructions      %s\n' "$instructions"
printf 'cpu8086 core      %s s   %s M instructions/s   peak RSS %s KB\n' "$core_seconds" \
  "$(echo "$instructions $core_seconds" | awk '{ printf "%.0f", $1 / $2 / 1e6 }')" "$(sed -n 's/^rss //p' "$work/rss")"
if [ -n "$debug" ]; then
  ratio() { echo "$1 $core_seconds" | awk '{ printf "%.3f", $1 / $2 }'; }
  printf 'with a breakpoint %s s   %s of the plain run (at %s, never reached)\n' "$break_seconds" \
    "$(ratio "$break_seconds")" "$last_byte"
  printf 'profiled          %s s   %s of the plain run\n' "$profile_seconds" "$(ratio "$profile_seconds")"
fi
if [ -n "$peer" ]; then
  printf 'peer              %s s   (%s)\n' "$peer_seconds" "$peer"
  printf 'core / peer       %s (time)\n' "$(echo "$core_seconds $peer_seconds" | awk '{ printf "%.3f", $1 / $2 }')"
  cmp -s "$work/core.out" "$work/peer.out" || echo "the outputs of the core and the peer differ" >&2
  [ "$(sed -n 's/^instructions //p' "$work/peer.err")" = "$instructions" ] ||
    echo "the core and the peer ran different numbers of instructions" >&2
fi
if [ -z "$have_dosbox" ]; then
  echo "dosbox            not installed: no comparison"
  exit 0
fi
printf 'dosbox dynamic    %s s\n' "$dosbox_seconds"
printf 'ratio             %s (dosbox time / core time)\n' \
  "$(echo "$dosbox_seconds $core_seconds" | awk '{ printf "%.2f", $1 / $2 }')"
cmp -s "$work/core.out" "$work/dosbox.out" || echo "the outputs differ" >&2
