#!/bin/sh
# run_dap_test.sh BUILD TEST.mjs: a test of the debug adapter under node's
# test runner, with the npm packages scripts/deps.sh installs beside it and
# the adapter of the build tree BUILD. Ends with status 77 (skipped) where
# node or the packages are missing.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "node is not installed: the debug adapter test is skipped"
  exit 77
fi
if [ ! -d "$here/node_modules/@vscode/debugadapter-testsupport" ] || [ ! -d "$here/node_modules/ajv" ]; then
  echo "the npm packages are missing (run scripts/deps.sh): the debug adapter test is skipped"
  exit 77
fi
VELDRIN_BUILD=$1 exec node --test "$2"
