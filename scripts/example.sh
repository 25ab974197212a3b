#!/usr/bin/env bash
# Builds the compiler and the run tools (nothing else of the tree), compiles
# the shipped example and shows its assembly; then assembles and runs it on
# this machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/example.sh [PROG.vld]

Builds the compiler and veldrin-run (nothing else), compiles PROG.vld
(default: examples/hello.vld) in a scratch directory, shows its .ASM and
runs it with veldrin-run.

  -h, --help   show this text
  --version    show the version"
. "$top/scripts/command_line.sh"
refuse_other_options "$@"
[ "${1:-}" != -- ] || shift
[ $# -le 1 ] || usage_error "more than one program named"
"$top/scripts/deps.sh" --build
# veldrin-run compiles in process and brings dosrun, which it runs, with it.
BUILD_TARGETS="veldrin veldrin-run" "$top/scripts/build.sh"
build_dir=${BUILD_DIR:-$top/build}
example=${1:-$top/examples/hello.vld}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example" "$work/"
name=$(basename "$example")
(cd "$work" && "$build_dir/compiler/veldrin" "$name")
# veldrin names its output as it names the source: in capitals.
asm_name=$(printf '%s' "${name%.*}" | tr 'a-z' 'A-Z').ASM
echo "----- $asm_name"
cat "$work/$asm_name"
echo "----- running ${name}"
VELDRIN_BUILD="$build_dir" "$build_dir/tools/veldrin-run" "$example"
echo
