#!/bin/sh
# vim_ftdetect_test.sh VIM_RUNTIME: vim, run headless with no user settings
# and VIM_RUNTIME first on its runtime path, opens files of a table of names
# and must give each the file type of the table: veldrin for the extension
# .vld in any letter case, and not for a name that only looks like it.
# Status 77 (skipped) where vim is not installed.
runtime=$1
if ! command -v vim >/dev/null 2>&1; then
  echo "vim is not installed: the ftdetect test is skipped"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ftdetect.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
while read -r name expected; do
  : > "$work/$name"
  got=$(cd "$work" && vim -Nu NONE -i NONE -es --cmd "set runtimepath^=$runtime" +'filetype on' \
        +"edit $name" +'call setline(1, "filetype=" . &filetype)' +'1print' +'qa!' 2>&1)
  if [ "$got" != "filetype=$expected" ]; then
    echo "$name: got \"$got\", expected \"filetype=$expected\""
    failed=1
  fi
done <<'TABLE'
hello.vld veldrin
HELLO.VLD veldrin
d.vLd veldrin
Prog.Vld veldrin
x.vlD veldrin
x.vldx
vld
x.vl
TABLE
[ $failed -eq 0 ] && echo "every name got its file type"
exit $failed
