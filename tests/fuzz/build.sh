#!/usr/bin/env bash
# Configures and builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into BUILD_DIR (default: build-fuzz). The whole
# tree is compiled with coverage instrumentation; only the fuzz targets and
# what they need are built.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${BUILD_DIR:-$top/build-fuzz}
targets=$(sed -n 's/^ *fuzz_target(\([a-z0-9_]*\) .*/fuzz_\1/p' "$top/tests/fuzz/CMakeLists.txt")
cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DVELDRIN_SANITIZE=ON -DVELDRIN_FUZZ=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build_dir" -j "$(nproc)" --target $targets
