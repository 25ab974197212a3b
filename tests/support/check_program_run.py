#!/usr/bin/env python3
"""Runs one program and compares what it prints and writes.

The program runs with the compile-and-run tool in a fresh directory that
holds the given input files; its standard output must equal EXPECTED byte
for byte, its exit status must be STATUS (default 0), and every file named
with --expect-file must exist there afterwards with exactly the given
contents. --time-limit goes to the emulator.

usage: check_program_run.py --run TOOL PROG.VLD EXPECTED [--status STATUS]
                            [--time-limit SECONDS]
                            [--file NAME=PATH]... [--expect-file NAME=PATH]...
"""

import argparse
import os
import shutil
import sys
import tempfile

from toolchain import run_program


def pairs(values):
    return [value.split("=", 1) for value in values or []]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", required=True)
    parser.add_argument("--file", action="append")
    parser.add_argument("--expect-file", action="append")
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--time-limit")
    parser.add_argument("program")
    parser.add_argument("expected")
    args = parser.parse_args()
    with open(args.expected, "rb") as f:
        expected = f.read()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, path in pairs(args.file):
            shutil.copyfile(path, os.path.join(work, name))
        options = ["--time-limit", args.time_limit] if args.time_limit else []
        done = run_program(args.run, args.program, options=options, cwd=work)
        if done.status != args.status:
            failures.append(f"exit status {done.status}, expected {args.status}")
        if done.stdout != expected:
            failures.append(f"printed {done.stdout!r}\n  expected {expected!r}")
        for name, path in pairs(args.expect_file):
            with open(path, "rb") as f:
                wanted = f.read()
            written = os.path.join(work, name)
            if not os.path.exists(written):
                failures.append(f"{name} was not written")
                continue
            with open(written, "rb") as f:
                got = f.read()
            if got != wanted:
                failures.append(f"{name} holds {got.hex(' ')}\n  expected {wanted.hex(' ')}")
    if failures:
        print(f"{args.program}:\n  " + "\n  ".join(failures))
        steps = done.stderr.decode("cp866").replace("\r", "\n").strip().split("\n")
        print("last lines of stderr:\n" + "\n".join(steps[-5:]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
