#!/bin/sh
# vasm_memory.sh [LINES]
#
# vasm's peak memory (GNU time's maximum resident set size) on inputs that no
# .COM can hold, each read no further than the line where it is refused:
# the compiler's output for a program of LINES lines made by
# bench/compiler/progen.py (default 1 000 000), and three .ASM texts of as
# many lines written here: one label on each line, a 1-byte instruction with
# a label on each, and comments only. Prints the size of each input, vasm's
# answer and its peak memory; the goal is below 64 MB for any input.
set -eu
. "$(dirname "$0")/bench_setup.sh"
lines=${1:-1000000}
require_tools "$build/compiler/veldrin" "$build/tools/vasm"
[ -x "$gnu_time" ] || { echo "GNU time is not installed: run scripts/deps.sh" >&2; exit 1; }

make_work vasm-memory
mkdir "$work/gen"
python3 "$top/bench/compiler/progen.py" --seed 1 --lines "$lines" --vld "$work/gen/GEN.VLD"
compile_vld "$work/gen/GEN.VLD" "$work"
python3 - "$work" "$lines" <<'PY'
import sys
work, lines = sys.argv[1], int(sys.argv[2])
head = "code    segment\r\n        org     100H\r\n@00001: nop\r\n"
tail = "code    ends\r\n        end     @00001\r\n"
bodies = {
    "LABELS.ASM": lambda i: f"LABEL_{i:07d}:\r\n",
    "LABELNOP.ASM": lambda i: f"L{i:07d}: nop\r\n",
    "COMMENTS.ASM": lambda i: "; " + "x" * 60 + "\r\n",
}
for name, line in bodies.items():
    with open(f"{work}/{name}", "w") as out:
        out.write(head)
        for i in range(lines):
            out.write(line(i))
        out.write(tail)
PY
printf '%-14s %10s  %-10s %s\n' input MB "peak RSS" "vasm's answer"
for input in "$asm" "$work/LABELS.ASM" "$work/LABELNOP.ASM" "$work/COMMENTS.ASM"; do
  "$gnu_time" -f '%M' -o "$work/rss" "$build/tools/vasm" "$input" "$work/OUT.COM" 2> "$work/err" || true
  answer=$(sed 's/.*: //' "$work/err" | cut -c1-60)
  [ -n "$answer" ] || answer="assembled"
  printf '%-14s %10s  %7s MB %s\n' "$(basename "$input")" "$(calc '%.1f' "$(wc -c < "$input") / 1048576")" \
    "$(calc '%.1f' "$(tail -n 1 "$work/rss") / 1024")" "$answer"
done
