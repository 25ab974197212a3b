#!/bin/sh
# run_browser_test.sh SITE_DIR EXAMPLES_DIR MESSAGE_TABLE_PROGRAM VELDRIN_RUN SCREENSHOT_DIR:
# browser_test.mjs under node. Ends with status 77 (the test is skipped) when
# node is not installed; browser_test.mjs itself skips without chromium, the
# playground's npm packages or the built site.
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v node >/dev/null 2>&1; then
  echo "skipped: node is not installed"
  exit 77
fi
exec node "$here/browser_test.mjs" "$@"
