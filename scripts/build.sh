#!/usr/bin/env bash
# Configures and builds the tree into BUILD_DIR (default: build), or only
# the targets named in BUILD_TARGETS. Extra arguments (cmake settings) go to
# cmake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/build.sh [CMAKE-SETTING...]

Configures and builds the tree into \$BUILD_DIR (default: build); the
settings go to cmake's configure step (-DNAME=VALUE, -UNAME, -GGENERATOR;
e.g. -DVELDRIN_SANITIZE=ON). \$BUILD_TARGETS, when set, names the only
targets built (e.g. BUILD_TARGETS=\"veldrin dosrun\").

  -h, --help   show this text
  --version    show the version"
. "$top/scripts/command_line.sh"
refuse_non_cmake_options "$@"
build_dir=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
[ -z "${BUILD_TARGETS:-}" ] || read -r -a targets <<< "$BUILD_TARGETS"
cmake --build "$build_dir" -j "$(nproc)" ${targets[@]+--target "${targets[@]}"}
