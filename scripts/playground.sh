#!/usr/bin/env bash
# playground.sh [--build-only] [--port N]: builds the WebAssembly engine
# (scripts/wasm_build.sh, into build/wasm as the native build does; or
# WASM_BUILD_DIR) and bundles the page with it into build/playground/site/
# (BUILD_DIR: build), then serves that folder on
# 127.0.0.1 (port N, default 8018; 0 for a free one) and prints the URL.
# --build-only builds and stops there. Needs emscripten and the playground's
# npm packages (scripts/deps.sh installs them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/playground.sh [--build-only] [--port N]

Builds the WebAssembly engine and the page into build/playground/site/ and
serves that folder on http://127.0.0.1:N/ (default 8018; 0 for a free port).

  --build-only   build, and do not serve
  --port N       the port to serve on
  -h, --help     show this text
  --version      show the version"
. "$top/scripts/command_line.sh"
answer_help_or_version "$@"
build_only=no
port=8018
while [ $# -gt 0 ]; do
  case $1 in
    --build-only) build_only=yes ;;
    --port)
      case ${2:-} in
        ''|*[!0-9]*) usage_error "--port needs a number" ;;
      esac
      port=$2; shift ;;
    -?*) usage_error "unknown option $1" ;;
    *) usage_error "unexpected argument $1" ;;
  esac
  shift
done
build_dir=${BUILD_DIR:-$top/build}
site=$build_dir/playground/site

if [ ! -d "$top/playground/node_modules/esbuild" ]; then
  echo "playground/node_modules is missing: run scripts/deps.sh" >&2
  exit 1
fi
# wasm_build.sh ends by naming the engine's files; their folder is the engine's.
engine_file=$(WASM_BUILD_DIR=${WASM_BUILD_DIR:-$build_dir/wasm} "$top/scripts/wasm_build.sh" | grep -o '[^ ]*veldrin_engine\.wasm' | tail -n 1)
if [ -z "$engine_file" ] || [ ! -f "$engine_file" ]; then
  echo "scripts/wasm_build.sh did not name veldrin_engine.wasm" >&2
  exit 1
fi
node "$top/playground/build.mjs" --engine "$(dirname "$engine_file")" --out "$site"
echo "built $site"
[ "$build_only" = yes ] && exit 0
exec node "$top/playground/serve.mjs" "$site" "$port"
