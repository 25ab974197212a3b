#!/usr/bin/env bash
# Builds the playground's WebAssembly engine with emscripten (Debian's emcc)
# into WASM_BUILD_DIR (default: build-wasm): the same top-level CMakeLists
# configured with emcmake, which then gives only the libraries and the engine.
# Leaves veldrin_engine.js and veldrin_engine.wasm at the top of that
# directory and prints their two paths. Configures only once; later runs
# build what changed, WASM_JOBS at once (default: the number of cores).
# WASM_TARGETS names other targets of that tree to build instead (the
# core's tests for node: cpu8086_tests); then nothing is printed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/wasm_build.sh

Builds the playground's WebAssembly engine with emscripten into
\$WASM_BUILD_DIR (default: build-wasm) and prints the paths of
veldrin_engine.js and veldrin_engine.wasm. \$WASM_TARGETS names other
targets of that build to make instead (cpu8086_tests: the 8086 core's
tests for node), and then nothing is printed.

  -h, --help   show this text
  --version    show the version"
. "$top/scripts/command_line.sh"
refuse_other_options "$@"
[ $# -eq 0 ] || usage_error "unexpected argument $1"
build_dir=${WASM_BUILD_DIR:-$top/build-wasm}
command -v emcc >/dev/null 2>&1 || { echo "emcc is not installed: run scripts/deps.sh" >&2; exit 1; }
# emcc's JavaScript steps need Debian's node modules (acorn), which a node
# from another package does not look for.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
mkdir -p "$build_dir"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  emcmake cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release > "$build_dir/configure.log" 2>&1 || {
    cat "$build_dir/configure.log" >&2
    rm -f "$build_dir/CMakeCache.txt"
    exit 1
  }
fi
# The native build's make does not hand its job slots to a custom target's
# command, so this build takes its own.
targets=()
[ -z "${WASM_TARGETS:-}" ] || targets=(--target $WASM_TARGETS)
cmake --build "$build_dir" "${targets[@]}" -j "${WASM_JOBS:-$(nproc)}" > "$build_dir/build.log" 2>&1 || {
  cat "$build_dir/build.log" >&2
  exit 1
}
[ -n "${WASM_TARGETS:-}" ] && exit 0
echo "$build_dir/veldrin_engine.js"
echo "$build_dir/veldrin_engine.wasm"
