#!/usr/bin/env bash
# Builds the fuzz targets (build.sh) and runs every one of them at once for
# FUZZ_SECONDS seconds (default 60) under AddressSanitizer and
# UndefinedBehaviorSanitizer, each from a fresh copy of its corpus: the files
# kept in tests/fuzz/corpus/<target>/ and the seeds the tree offers (golden
# case sources and compiler outputs, the programs and examples). Fails when a
# target reports a finding (a crash, a sanitizer report, a failed check, a
# leak, a time-out) or does not start. Ends with each target's executions and
# coverage. FUZZ_WORK keeps the corpora and findings (default: a temporary
# directory, removed at the end unless something was found); FUZZ_TARGETS
# names the targets to run (default: all); FUZZ_BUILD_DIR the build.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${FUZZ_SECONDS:-60}
build_dir=${FUZZ_BUILD_DIR:-$top/build-fuzz}

# libFuzzer's runtime comes with clang's compiler-rt package.
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq libclang-rt-dev >/dev/null
fi

BUILD_DIR=$build_dir "$top/tests/fuzz/build.sh" >/dev/null

work=${FUZZ_WORK:-$(mktemp -d /tmp/veldrin-fuzz-ci.XXXXXX)}
mkdir -p "$work"
chmod 755 "$work"

read -r -a targets <<<"${FUZZ_TARGETS:-veldrin vasm2nasm vasm dosrun lzunpack cpu8086 debug_adapter}"
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp -r "$top/tests/fuzz/corpus/$target/." "$work/$target/corpus/"
done
seed() {  # seed TARGET FILES...: copies files into the target's corpus, if it runs
  local target=$1
  shift
  [ -d "$work/$target/corpus" ] || return 0
  local n=0
  for file in "$@"; do
    [ -f "$file" ] || continue
    n=$((n + 1))
    cp "$file" "$work/$target/corpus/seed-$n"
  done
}
seed veldrin "$top"/tests/golden/cases/*/source.vld "$top"/tests/programs/*.vld "$top"/examples/*.vld
seed vasm2nasm "$top"/tests/golden/cases/*/expected.asm "$top"/tests/golden/expected_head.asm

# Options per target. The emulated programs may create files wherever they
# like: when run as root, dosrun's target runs as nobody, in a world-writable
# work directory, so that no generated file name can reach the system.
declare -A extra=(
  [veldrin]="-dict=$top/tests/fuzz/veldrin.dict"
  [vasm2nasm]="-max_len=4096"
  [vasm]="-max_len=1024"
  [dosrun]="-max_len=4096 -close_fd_mask=3"
  [lzunpack]="-close_fd_mask=2"
  [cpu8086]="-max_len=1024"
  [debug_adapter]="-max_len=4096 -close_fd_mask=3"
)
as_nobody=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  [ ! -d "$work/dosrun" ] || chmod -R a+rwX "$work/dosrun"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
declare -A pids
for target in "${targets[@]}"; do
  runner=()
  [ "$target" = dosrun ] && runner=("${as_nobody[@]}")
  # shellcheck disable=SC2086
  (cd "$work/$target" && TMPDIR="$work/$target" "${runner[@]}" "$build_dir/tests/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$work/$target/findings/" ${extra[$target]} corpus >"$work/$target/log" 2>&1) &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
  coverage=$(grep -ao 'cov: [0-9]* ft: [0-9]*' "$work/$target/log" | tail -1)
  findings=$(find "$work/$target/findings" -type f | wc -l)
  echo "fuzz $target: status $status, ${executions:-0} executions, ${coverage:-no coverage}, $findings findings"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "---- $target: the end of its log ($work/$target/log) ----"
    tail -n 60 "$work/$target/log"
    find "$work/$target/findings" -type f -exec echo "finding: {}" \;
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "fuzzing found something; corpora and findings are in $work"
  exit 1
fi
[ -n "${FUZZ_WORK:-}" ] || rm -rf "$work"
echo "fuzzing: no findings"
