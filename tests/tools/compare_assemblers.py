#!/usr/bin/env python3
"""Compiles Veldrin programs and assembles each compiler output both ways,
with vasm and with vasm2nasm + nasm, and requires the same bytes.

The programs are the .vld files named on the command line and the
"veldrin run" examples of the Markdown documents given with --docs (with
their document's prelude, as the documentation test runs them). Every
program must compile and both ways must succeed. Prints one line per
difference and a summary with the number of programs and bytes compared.

usage: compare_assemblers.py --veldrin P --vasm P --vasm2nasm P --nasm P
                             [--docs DOC.md]... PROG.vld ...
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs"))
from check_doc_examples import collect_cases  # noqa: E402
from markdown_blocks import fenced_blocks  # noqa: E402


def doc_programs(path):
    with open(path, encoding="utf-8") as f:
        cases = collect_cases(fenced_blocks(f.read()))
    return [(f"{os.path.basename(path)}:{line}", source.encode("cp866"))
            for kind, line, source, _, _ in cases if kind == "run"]


def file_program(path):
    with open(path, "rb") as f:
        return (os.path.relpath(path), f.read())


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, timeout=120)


def compare(program, tools):
    """None and the image size when both ways agree, else a message."""
    name, source = program
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "PROG.VLD"), "wb") as f:
            f.write(source)
        steps = [
            ("veldrin", [tools.veldrin, "PROG"]),
            ("vasm", [tools.vasm, "PROG.ASM", "vasm.com"]),
            ("vasm2nasm", [tools.vasm2nasm, "PROG.ASM", "prog.nasm"]),
            ("nasm", [tools.nasm, "-f", "bin", "-w+error", "-o", "nasm.com", "prog.nasm"]),
        ]
        for step, command in steps:
            done = run(command, work)
            if done.returncode != 0:
                return f"{name}: {step} failed (status {done.returncode}): {done.stderr.decode('cp866')}", 0
        with open(os.path.join(work, "vasm.com"), "rb") as f:
            ours = f.read()
        with open(os.path.join(work, "nasm.com"), "rb") as f:
            theirs = f.read()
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
    parser.add_argument("programs", nargs="*")
    tools = parser.parse_args()
    for tool in ("veldrin", "vasm", "vasm2nasm"):
        setattr(tools, tool, os.path.abspath(getattr(tools, tool)))
    programs = [file_program(p) for p in tools.programs]
    for doc in tools.docs:
        programs += doc_programs(doc)
    if not programs:
        print("no programs to compare")
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda p: compare(p, tools), programs))
    failures = [message for message, _ in results if message]
    for message in failures:
        print(message)
    compared = sum(size for _, size in results)
    print(f"{len(programs)} programs, {len(programs) - len(failures)} identical, {compared} bytes compared")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
