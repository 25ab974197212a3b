#!/usr/bin/env python3
"""Runs one example program and compares what it prints and writes.

The program runs with the compile-and-run tool in a fresh directory that
holds the given input files; its standard output must equal EXPECTED byte
for byte, its exit status must be 0, and every file named with --expect-file
must exist there afterwards with exactly the given contents.

usage: run_example.py --run TOOL PROG.VLD EXPECTED
                      [--file NAME=PATH]... [--expect-file NAME=PATH]...
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from toolchain import run_program  # noqa: E402


def pairs(values):
    return [value.split("=", 1) for value in values or []]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--run", required=True)
    parser.add_argument("--file", action="append")
    parser.add_argument("--expect-file", action="append")
    parser.add_argument("program")
    parser.add_argument("expected")
    args = parser.parse_args()
    with open(args.expected, "rb") as f:
        expected = f.read()
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, path in pairs(args.file):
            shutil.copyfile(path, os.path.join(work, name))
        done = run_program(args.run, args.program, cwd=work)
        if done.status != 0:
            failures.append(f"exit status {done.status}")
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
