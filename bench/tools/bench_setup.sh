# Sourced by the speed scripts beside it, after `set -eu`: their command
# line's conventions (scripts/command_line.sh), where the tree and its build
# are, and the steps the scripts share.
#   here, top, build      this folder, the source tree, the build measured
#                         ($VELDRIN_BUILD, else ./build beside the tree, where
#                         tools/veldrin-run finds the tools too)
#   gnu_time              GNU time (Debian package time)
#   require_tools T...    stops, saying what to do, unless each T is executable
#   make_work NAME        a scratch directory, $work, removed when the script ends
#   compile_vld SRC DIR   copies SRC into DIR and compiles it there with
#                         veldrin; sets name (SRC's file name), upper (in
#                         capitals, as the compiler names its files) and asm
#                         (the .ASM's path)
#   least A B             the smaller number
#   keep_least VAR N      VAR becomes the smaller of its value and N (N where
#                         VAR is empty): a run's best time over the rounds
#   calc FORMAT EXPR      EXPR worked out by awk, printed with FORMAT
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
# A script's usage is its opening comment; -h, --help, --version and an
# unknown option are answered as every command of the tree answers them.
usage="usage: $(sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0")

  -h, --help   show this text
  --version    show the version"
. "$top/scripts/command_line.sh"
refuse_other_options "$@"
build=${VELDRIN_BUILD:-$top/build}
gnu_time=/usr/bin/time

require_tools() {
  for tool in "$@"; do
    [ -x "$tool" ] || { echo "missing $tool: build first, set VELDRIN_BUILD, or run scripts/deps.sh" >&2; exit 1; }
  done
}

make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

compile_vld() {
  name=$(basename "$1")
  cp "$1" "$2/$name"
  upper=$(printf '%s' "$name" | tr 'a-z' 'A-Z')
  asm="$2/${upper%.*}.ASM"
  (cd "$2" && "$build/compiler/veldrin" "$name") > /dev/null
}

least() { awk "BEGIN { print ($1 < $2) ? $1 : $2 }"; }
keep_least() { eval "$1=\$(least \"\${$1:-$2}\" \"$2\")"; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
