#!/bin/sh
# check_program.sh VELDRIN-RUN PROG.vld
# Runs PROG.vld in a temporary directory and compares its standard output
# with PROG.out byte for byte and its exit status with PROG.status (0 when
# that file is missing). Prints what differs; exit status 0 when all agrees.
set -u
run=$1
source=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
base=${source%.vld}

work=$(mktemp -d "${TMPDIR:-/tmp}/veldrin-program.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

(cd "$work" && "$run" --time-limit 60 "$source") > "$work/actual.out"
status=$?

expected_status=0
[ -f "$base.status" ] && expected_status=$(tr -d ' \n' < "$base.status")

failed=0
if ! cmp -s "$work/actual.out" "$base.out"; then
  echo "standard output differs from $(basename "$base").out:"
  diff "$base.out" "$work/actual.out" | head -40
  cmp "$base.out" "$work/actual.out"
  failed=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
exit $failed
