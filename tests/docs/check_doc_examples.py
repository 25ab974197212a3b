#!/usr/bin/env python3
"""Compiles and runs every Veldrin example of a Markdown document.

Blocks, by info string:
  veldrin prelude         put in front of every "veldrin run" example
  veldrin run [status=N]  a program; the next block, "output", is exactly what
                          it prints (decoded as CP866), and its exit status is
                          N (default 0); a "stdin" block and a "tail" block
                          may stand between: its standard input (as UTF-8)
                          and the words of its command tail
  veldrin fails           a complete source; the next block, "message", is the
                          message the compiler stops with (exit status 2)
Any other block whose info string begins with "veldrin" is an error, so that
no example escapes the check. Blocks without an info string are not code.

usage: check_doc_examples.py DOC.md --veldrin PATH --run PATH
"""

import argparse
import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from markdown_blocks import fenced_blocks  # noqa: E402
from toolchain import compile_source, console_text, run_source  # noqa: E402


def following(blocks, i, kind, between=()):
    """The block of `kind` after block i, past any of the kinds `between`
    (each at most once, in that order), and those found, by kind."""
    found = {}
    j = i + 1
    for extra in between:
        if j < len(blocks) and blocks[j].info[:1] == [extra]:
            found[extra] = blocks[j].text
            j += 1
    if j < len(blocks) and blocks[j].info[:1] == [kind]:
        return blocks[j], found
    raise ValueError(f"line {blocks[i].line}: a '{kind}' block must follow")


def collect_cases(blocks):
    prelude = "".join(b.text for b in blocks if b.info == ["veldrin", "prelude"])
    cases = []
    for i, block in enumerate(blocks):
        if block.info[:1] != ["veldrin"] or block.info[1:2] == ["prelude"]:
            continue
        kind = block.info[1] if len(block.info) > 1 else ""
        if kind == "run":
            expected, given = following(blocks, i, "output", ("stdin", "tail"))
            status = int(block.option("status", "0"))
            cases.append(("run", block.line, prelude + "\n" + block.text, expected.text, status,
                          given.get("stdin", "").encode(), given.get("tail", "").split()))
        elif kind == "fails":
            expected, _ = following(blocks, i, "message")
            cases.append(("fails", block.line, block.text, expected.text, 2, b"", []))
        else:
            raise ValueError(f"line {block.line}: unknown example kind {block.info}")
    return cases


def check(case, veldrin, run_tool):
    kind, line, source, expected, status, stdin, args = case
    if kind == "run":
        result = run_source(run_tool, source, stdin=stdin, args=args)
        shown = console_text(result.stdout)
        if shown == expected and result.status == status:
            return None
        steps = console_text(result.stderr).replace("\r", "\n").strip().split("\n")
        return (f"line {line}: status {result.status} (expected {status})\n"
                f"--- printed\n{shown}--- expected\n{expected}--- last lines of stderr\n"
                + "\n".join(steps[-5:]))
    result = compile_source(veldrin, source)
    shown = console_text(result.console)
    if result.status == status and shown.endswith("\n" + expected):
        return None
    return f"line {line}: status {result.status}, console:\n{shown}\n--- expected message\n{expected}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("document")
    parser.add_argument("--veldrin", required=True)
    parser.add_argument("--run", required=True)
    args = parser.parse_args()
    with open(args.document, encoding="utf-8") as f:
        cases = collect_cases(fenced_blocks(f.read()))
    if not cases:
        print(f"{args.document}: no examples found")
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        failures = [f for f in pool.map(lambda c: check(c, args.veldrin, args.run), cases) if f]
    for failure in failures:
        print(f"{args.document} {failure}\n")
    print(f"{args.document}: {len(cases) - len(failures)} of {len(cases)} examples as documented")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
