#!/bin/sh
# cpu8086_speed.sh [PROG.vld]
#
# Speed of the 8086 core alone on a generated program (default: the Veldrin
# build of nimbench), side by side in one run with DOSBox's dynamic core
# (cycles=max, headless) when the dosbox command is there. Compiles and
# assembles the program once, runs it on cpu8086-bench (the core with int 21h
# functions 02h, 09h and 4Ch), then in DOSBox, and prints both times, the
# core's instructions per second and peak resident memory, and the ratio.
# Tools are found as tools/veldrin-run finds them ($VELDRIN_BUILD, else
# ./build beside the source tree).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${VELDRIN_BUILD:-$top/build}
source_file=${1:-$top/bench/nim/nimbench.vld}
source_file=$(cd "$(dirname "$source_file")" && pwd)/$(basename "$source_file")

for tool in "$build/compiler/veldrin" "$build/tools/vasm2nasm" "$build/tools/bench/cpu8086-bench"; do
  [ -x "$tool" ] || { echo "missing $tool: build first (or set VELDRIN_BUILD)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/cpu8086-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
name=$(basename "$source_file")
cp "$source_file" "$work/$name"
upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
(cd "$work" && "$build/compiler/veldrin" "$name") > /dev/null
"$build/tools/vasm2nasm" "$work/${upper%.*}.ASM" "$work/program.nasm"
nasm -f bin -w+error -o "$work/PROGRAM.COM" "$work/program.nasm"

now() { date +%s.%N; }
seconds_between() { echo "$1 $2" | awk '{ printf "%.2f", $2 - $1 }'; }

start=$(now)
/usr/bin/time -f 'rss %M' -o "$work/rss" "$build/tools/bench/cpu8086-bench" "$work/PROGRAM.COM" \
  > "$work/core.out" 2> "$work/core.err" || echo "the program ended with status $? on the core" >&2
end=$(now)
core_seconds=$(seconds_between "$start" "$end")
instructions=$(sed -n 's/^instructions //p' "$work/core.err")
rss=$(sed -n 's/^rss //p' "$work/rss")
printf 'program           %s\n' "$name"
printf 'instructions      %s\n' "$instructions"
printf 'cpu8086 core      %s s   %s M instructions/s   peak RSS %s KB\n' "$core_seconds" \
  "$(echo "$instructions $core_seconds" | awk '{ printf "%.0f", $1 / $2 / 1e6 }')" "$rss"

if ! command -v dosbox > /dev/null; then
  echo "dosbox            not installed: no comparison"
  exit 0
fi
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
core=dynamic
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c $work
c:
PROGRAM.COM > DOSBOX.OUT
exit
CONF
start=$(now)
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole > "$work/dosbox.log" 2>&1
end=$(now)
dosbox_seconds=$(seconds_between "$start" "$end")
printf 'dosbox dynamic    %s s\n' "$dosbox_seconds"
printf 'ratio             %s (dosbox time / core time)\n' \
  "$(echo "$dosbox_seconds $core_seconds" | awk '{ printf "%.2f", $1 / $2 }')"
cmp -s "$work/core.out" "$work/DOSBOX.OUT" || echo "the outputs differ" >&2
