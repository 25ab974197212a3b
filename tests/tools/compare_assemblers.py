#!/usr/bin/env python3
"""Compiles Veldrin programs and assembles each compiler output both ways,
with vasm and with vasm2nasm + nasm, and requires the same bytes.

The programs are the .vld files named on the command line, the "veldrin
run" examples of the Markdown documents given with --docs (with their
document's prelude, as the documentation test runs them), and large programs
made by the program generator given with --progen, one for each
--generated SEED:LINES. Every program must compile and both ways must
succeed. Prints one line per difference and a summary with the number of
programs and bytes compared.

usage: compare_assemblers.py --veldrin P --vasm P --vasm2nasm P --nasm P
                             [--docs DOC.md]... [--progen P --generated SEED:LINES]...
                             PROG.vld ...
"""

import argparse
import concurrent.futures
import os
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from check_doc_examples import collect_cases  # noqa: E402
from markdown_blocks import fenced_blocks  # noqa: E402
from toolchain import Toolchain, run  # noqa: E402


def doc_programs(path):
    with open(path, encoding="utf-8") as f:
        cases = collect_cases(fenced_blocks(f.read()))
    return [(f"{os.path.basename(path)}:{line}", source.encode("cp866"))
            for kind, line, source, *_ in cases if kind == "run"]


def file_program(path):
    with open(path, "rb") as f:
        return (os.path.relpath(path), f.read())


def generated_program(progen, seed_and_lines):
    seed, lines = seed_and_lines.split(":")
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "GEN.VLD")
        subprocess.run([sys.executable, progen, "--seed", seed, "--lines", lines, "--vld", path], check=True)
        with open(path, "rb") as f:
            return (f"generated seed {seed}, {lines} lines", f.read())


def with_vasm(work, vasm):
    """PROG.ASM to vasm.com; None, or what stopped it."""
    done = run([vasm, "PROG.ASM", "vasm.com"], cwd=work)
    return None if done.status == 0 else f"vasm failed (status {done.status}): {done.stderr.decode('cp866')}"


def stopped(outcome):
    return outcome.describe() if outcome else None


def compare(program, tools, vasm):
    """None and the image size when both ways agree, else a message."""
    name, source = program
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        failure = (stopped(tools.compile(work, source, "PROG")) or with_vasm(work, vasm)
                   or stopped(tools.translate(work, "PROG")) or stopped(tools.assemble(work, "PROG")))
        if failure:
            return f"{name}: {failure}", 0
        ours = (work / "vasm.com").read_bytes()
        theirs = (work / "PROG.COM").read_bytes()
    if ours == theirs:
        return None, len(ours)
    at = next((i for i in range(min(len(ours), len(theirs))) if ours[i] != theirs[i]), min(len(ours), len(theirs)))
    return (f"{name}: images differ at offset {at + 0x100:04X}h (vasm {len(ours)} bytes, nasm {len(theirs)} bytes): "
            f"vasm {ours[at:at + 8].hex(' ')}, nasm {theirs[at:at + 8].hex(' ')}"), 0


def main():
    parser = argparse.ArgumentParser()
    for tool in ("veldrin", "vasm", "vasm2nasm", "nasm"):
        parser.add_argument("--" + tool, required=True)
    parser.add_argument("--docs", action="append", default=[])
    parser.add_argument("--progen")
    parser.add_argument("--generated", action="append", default=[])
    parser.add_argument("programs", nargs="*")
    args = parser.parse_args()
    tools = Toolchain(veldrin=os.path.abspath(args.veldrin), vasm2nasm=os.path.abspath(args.vasm2nasm), nasm=args.nasm)
    vasm = os.path.abspath(args.vasm)
    programs = [file_program(p) for p in args.programs]
    for doc in args.docs:
        programs += doc_programs(doc)
    programs += [generated_program(args.progen, g) for g in args.generated]
    if not programs:
        print("no programs to compare")
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda p: compare(p, tools, vasm), programs))
    failures = [message for message, _ in results if message]
    for message in failures:
        print(message)
    compared = sum(size for _, size in results)
    print(f"{len(programs)} programs, {len(programs) - len(failures)} identical, {compared} bytes compared")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
