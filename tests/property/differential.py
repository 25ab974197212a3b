#!/usr/bin/env python3
"""Differential test of the compiler with generated programs.

    differential.py --build DIR [--seed S] [--count N] [--jobs J]
                    [--reduce] [--keep DIR] [--show SEED]

Program k of a run is generated from seed S + k; each must compile with
status 0, pass vasm2nasm and nasm, run in dosrun within the instruction limit
and print exactly the values the model computes. A failing program is shown
whole with its seed and the first value that differs; with --reduce it is
first shrunk to a small program that fails the same way. --show SEED prints
the program of one seed and its expected output, and runs nothing.
Exit status: 0 all agreed, 1 a program failed, 2 usage or set-up error.
"""
import argparse
import concurrent.futures
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from generator import generate  # noqa: E402
from program import Undefined  # noqa: E402
from reducer import reduce  # noqa: E402
from toolchain import Toolchain  # noqa: E402

INSTRUCTION_LIMIT = 20_000_000
# Larger sources may not fit the 64 KB of a .COM program.
MAX_SOURCE_BYTES = 40_000


def expected_text(values):
    return "".join(f"{value:04X}\n" for value, _ in values).encode("ascii")


def first_difference(values, printed):
    """Describes the first value where the program and the model part."""
    lines = printed.decode("latin-1").split("\n")
    for number, (value, line) in enumerate(values):
        got = lines[number] if number < len(lines) else None
        if got != f"{value:04X}":
            shown = "nothing" if got in (None, "") else repr(got)
            return f"value {number + 1} (put at line {line}): expected {value:04X}, printed {shown}"
    return f"the program printed more than the model's {len(values)} values: {printed[-200:]!r}"


def failure_of(toolchain, program, values, keep_dir=None):
    """None when the program behaves as the model says; else a signature
    (what failed) and a description."""
    outcome = toolchain.run(program.source(), keep_dir)
    if not outcome.ran:
        return (outcome.step, outcome.status), outcome.describe()
    if outcome.output != expected_text(values):
        return ("output",), first_difference(values, outcome.output)
    return None


def check_seed(build_dir, seed):
    """Worker: (seed, None) or (seed, description) or (seed, "discarded")."""
    program = generate(seed)
    if len(program.source()) > MAX_SOURCE_BYTES:
        return seed, "discarded"
    try:
        values = program.run()
    except Undefined:
        return seed, "discarded"
    failure = failure_of(Toolchain.of_build(build_dir, INSTRUCTION_LIMIT), program, values)
    return seed, None if failure is None else failure[1]


def numbered(source):
    return "".join(f"{n:4}  {line}\n" for n, line in enumerate(source.splitlines(), 1))


def report(build_dir, seed, description, reduce_it, keep_dir):
    program = generate(seed)
    print(f"\nseed {seed}: {description}")
    if reduce_it:
        toolchain = Toolchain.of_build(build_dir, INSTRUCTION_LIMIT)
        signature = failure_of(toolchain, program, program.run())[0]

        def still_fails(candidate, values):
            failure = failure_of(toolchain, candidate, values)
            return failure is not None and failure[0] == signature

        program = reduce(program, still_fails, log=lambda text: print("  " + text, file=sys.stderr))
        description = failure_of(toolchain, program, program.run(), keep_dir)[1]
        print(f"reduced: {description}")
    elif keep_dir:
        failure_of(Toolchain.of_build(build_dir, INSTRUCTION_LIMIT), program, program.run(), keep_dir)
    print(numbered(program.source()))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="the build tree with veldrin, vasm2nasm and dosrun")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--reduce", action="store_true", help="shrink the first failing program")
    parser.add_argument("--keep", help="keep the files of the first failing program here")
    parser.add_argument("--show", type=int, help="print the program of this seed and its expected output")
    args = parser.parse_args()

    if args.show is not None:
        program = generate(args.show)
        print(numbered(program.source()))
        try:
            print(expected_text(program.run()).decode())
        except Undefined as why:
            print(f"(discarded by the model: {why})")
        return 0
    if not args.build:
        parser.error("--build is needed")
    try:
        Toolchain.of_build(args.build, INSTRUCTION_LIMIT)
    except FileNotFoundError as missing:
        print(missing, file=sys.stderr)
        return 2

    started = time.time()
    failures, discarded = [], 0
    seeds = range(args.seed, args.seed + args.count)
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for seed, result in pool.map(check_seed, [args.build] * len(seeds), seeds):
            if result == "discarded":
                discarded += 1
            elif result is not None:
                failures.append((seed, result))
    checked = args.count - discarded
    print(f"{checked} programs checked, {discarded} discarded by the model, {len(failures)} failed "
          f"({time.time() - started:.1f} s)")
    for seed, description in failures:
        print(f"  seed {seed}: {description}")
    if failures:
        seed, description = failures[0]
        report(args.build, seed, description, args.reduce, args.keep)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
