#!/bin/sh
# run_playground_tokens_test.sh PLAYGROUND_DIR: check_playground_tokens.mjs on
# the playground's tokenizer, with CodeMirror from the playground's npm
# packages (installed by scripts/deps.sh). Ends with status 77 (the test is
# skipped) when node or those packages are not installed.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "node is not installed: the playground highlighting test is skipped"
  exit 77
fi
if [ ! -d "$1/node_modules/@codemirror/language" ]; then
  echo "$1/node_modules has no CodeMirror (run scripts/deps.sh): the playground highlighting test is skipped"
  exit 77
fi
exec node "$here/check_playground_tokens.mjs" "$1"
