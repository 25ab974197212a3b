#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/test.sh [CMAKE-SETTING...]

Installs what is missing (scripts/deps.sh), builds the tree into
\$BUILD_DIR (default: build; the settings go to cmake's configure step) and
runs every test with ctest. Exit status: 0 when every test passed.

  -h, --help   show this text
  --version    show the version"
. "$top/scripts/command_line.sh"
refuse_non_cmake_options "$@"
"$top/scripts/deps.sh"
"$top/scripts/build.sh" "$@"
ctest --test-dir "${BUILD_DIR:-$top/build}" --output-on-failure -j "$(nproc)"
