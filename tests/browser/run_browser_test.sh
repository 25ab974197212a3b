#!/bin/sh
# run_browser_test.sh SCRIPT ARGUMENTS...: the browser test SCRIPT (a file of
# this folder, browser_test.mjs or profile_test.mjs) under node with the
# ARGUMENTS. Ends with status 77 (the test is skipped) when node is not
# installed; the script itself skips without chromium, the playground's npm
# packages or the built site.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: node is not installed"
  exit 77
fi
script=$1
shift
exec node "$here/$script" "$@"
