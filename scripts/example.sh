#!/usr/bin/env bash
# Builds the compiler, compiles the shipped example and shows its assembly;
# then assembles and runs it on this machine when the run tools are built.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
build_dir=${BUILD_DIR:-$top/build}
example=${1:-$top/examples/hello.vld}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example" "$work/"
name=$(basename "$example")
(cd "$work" && "$build_dir/compiler/veldrin" "$name")
echo "----- ${name%.*}.ASM"
cat "$work"/*.ASM
if [ -x "$top/tools/veldrin-run" ]; then
  echo "----- running ${name}"
  VELDRIN_BUILD="$build_dir" "$top/tools/veldrin-run" "$example"
  echo
fi
