#!/usr/bin/env python3
"""Runs one program under dosrun and under DOSBox and compares them.

The program, a Veldrin source or (ending in .nasm) an assembly source, is
compiled, translated and assembled once. Each run gets a
fresh directory holding the same input files (--file NAME=PATH); DOSBox
sees its directory as drive C:. The two runs must agree in exit status, in
the bytes of standard output, and in the files left in the directory: the
same names, each with the same bytes. What differs is printed.

Standard error is not compared: DOSBox sends it to its screen.

Exit status 0 when both agree, 1 when they differ or a step failed, 77
(skipped) when DOSBox is not installed.

usage: compare_with_dosbox.py --veldrin V --vasm2nasm A --dosrun D
                              --dosbox-run SCRIPT [--nasm N] [--time-limit S]
                              [--file NAME=PATH]... PROG.VLD|PROG.nasm
"""

import argparse
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from toolchain import Toolchain, run  # noqa: E402

SKIPPED = 77


@dataclass
class Run:
    status: int
    stdout: bytes
    files: dict
    stderr: bytes = b""


def build_program(args, work):
    """PROG.COM from the source, in `work`; the failing step's text on error."""
    source = pathlib.Path(args.program).resolve()
    tools = Toolchain(veldrin=os.path.abspath(args.veldrin), vasm2nasm=os.path.abspath(args.vasm2nasm), nasm=args.nasm)
    if source.suffix == ".nasm":
        (work / "PROG.NASM").write_bytes(source.read_bytes())
        stopped = tools.assemble(work, "PROG")
    else:
        stopped = (tools.compile(work, source.read_bytes(), "PROG") or tools.translate(work, "PROG")
                   or tools.assemble(work, "PROG"))
    return stopped.describe() if stopped else None


def prepare_directory(path, inputs):
    path.mkdir()
    for name, source in inputs:
        shutil.copyfile(source, path / name)


def files_in(path):
    return {item.name: item.read_bytes() for item in sorted(path.iterdir())}


def finish(process, deadline):
    """Waits for a process started in its own session; kills it at the deadline."""
    try:
        out, err = process.communicate(timeout=deadline)
        return process.returncode, out, err
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        return None, out, err


def run_dosrun(args, program, directory, deadline):
    """dosrun on `program` in `directory`: its status (None when it did not
    finish), standard output and error."""
    try:
        done = run([os.path.abspath(args.dosrun), "--time-limit", str(args.time_limit), str(program)],
                   cwd=directory, timeout=deadline)
        return done.status, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return None, b"", b""


def run_both(args, program, work, inputs):
    """Starts DOSBox, runs dosrun meanwhile, and waits for DOSBox."""
    dosrun_dir, dosbox_dir = work / "dosrun", work / "dosbox"
    prepare_directory(dosrun_dir, inputs)
    prepare_directory(dosbox_dir, inputs)
    dosbox_out = work / "dosbox.out"
    dosbox = subprocess.Popen(["sh", args.dosbox_run, str(program), str(dosbox_dir), str(dosbox_out)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              start_new_session=True)
    deadline = args.time_limit + 60
    status, out, err = run_dosrun(args, program, dosrun_dir, deadline)
    mine = Run(status, out, files_in(dosrun_dir), err)
    status, _, err = finish(dosbox, deadline)
    stdout = dosbox_out.read_bytes() if dosbox_out.exists() else b""
    theirs = Run(status, stdout, files_in(dosbox_dir), err)
    return mine, theirs


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def describe_bytes(what, mine, theirs):
    at = first_difference(mine, theirs)
    window = slice(max(0, at - 16), at + 16)
    return (f"{what}: dosrun {len(mine)} bytes, DOSBox {len(theirs)} bytes, first difference at {at}\n"
            f"    dosrun: {mine[window]!r}\n    DOSBox: {theirs[window]!r}")


def differences(mine, theirs):
    found = []
    if mine.status is None:
        found.append("dosrun did not finish")
    if theirs.status is None:
        found.append("DOSBox did not finish")
    elif theirs.status == 125:
        found.append("DOSBox did not run the program: " + theirs.stderr.decode(errors="replace"))
    if mine.status != theirs.status:
        found.append(f"exit status: dosrun {mine.status}, DOSBox {theirs.status}")
    if mine.stdout != theirs.stdout:
        found.append(describe_bytes("standard output", mine.stdout, theirs.stdout))
    if sorted(mine.files) != sorted(theirs.files):
        found.append(f"files: dosrun left {sorted(mine.files)}, DOSBox {sorted(theirs.files)}")
    for name in sorted(set(mine.files) & set(theirs.files)):
        if mine.files[name] != theirs.files[name]:
            found.append(describe_bytes(name, mine.files[name], theirs.files[name]))
    return found


def main():
    parser = argparse.ArgumentParser()
    for tool in ("--veldrin", "--vasm2nasm", "--dosrun", "--dosbox-run"):
        parser.add_argument(tool, required=True)
    parser.add_argument("--nasm", default="nasm")
    parser.add_argument("--time-limit", type=int, default=60)
    parser.add_argument("--file", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("program")
    args = parser.parse_args()
    if shutil.which(os.environ.get("DOSBOX", "dosbox")) is None:
        print("dosbox is not installed (Debian package dosbox): the comparison is skipped")
        return SKIPPED
    inputs = [pair.split("=", 1) for pair in args.file]
    with tempfile.TemporaryDirectory(prefix="dosbox-compare-") as name:
        work = pathlib.Path(name)
        (work / "build").mkdir()
        failure = build_program(args, work / "build")
        if failure:
            print(failure)
            return 1
        mine, theirs = run_both(args, work / "build" / "PROG.COM", work, inputs)
    found = differences(mine, theirs)
    if found:
        print(f"{args.program}: dosrun and DOSBox differ")
        print("\n".join("  " + line for line in found))
        if mine.stderr:
            print("dosrun's standard error:\n" + mine.stderr.decode("cp866", errors="replace"))
        return 1
    print(f"{args.program}: status {mine.status}, {len(mine.stdout)} bytes of output, "
          f"{len(mine.files)} files: the same under dosrun and DOSBox")
    return 0


if __name__ == "__main__":
    sys.exit(main())
