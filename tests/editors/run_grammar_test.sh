#!/bin/sh
# run_grammar_test.sh GRAMMAR.json: check_grammar.js on the grammar, with the
# npm packages that scripts/deps.sh installs beside it. Ends with status 77
# (the test is skipped) only when node is not installed.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "node is not installed: the grammar test is skipped"
  exit 77
fi
if [ ! -d "$here/node_modules/vscode-textmate" ] || [ ! -d "$here/node_modules/vscode-oniguruma" ]; then
  echo "the npm packages are missing: run scripts/deps.sh"
  exit 1
fi
exec node "$here/check_grammar.js" "$1"
