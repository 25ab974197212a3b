#!/usr/bin/env python3
"""Writes the expected console bytes and status of a golden case.

    expect.py CASE_DIR --lines N [--message TEXT] [--status S] [--module NAME]
              [--head-only]

The console of a run shows "\\rNAME(n)" for every line end the compiler has
passed (n = 2 .. N+1), then "\\n" on success or "\\n" + the message on an error.
TEXT is UTF-8 with \\n escapes; it is encoded with Python's cp866 codec, which
is independent of the compiler's own encoder.

--head-only marks a case whose output stops after the program's head (an
error before any code): its output must then equal expected_head.asm beside
this script, which every such case shares, instead of an expected.asm of its
own.
"""
import argparse
import pathlib

parser = argparse.ArgumentParser()
parser.add_argument("case_dir")
parser.add_argument("--lines", type=int, required=True, help="line ends passed before the end or the error")
parser.add_argument("--message", default=None)
parser.add_argument("--status", type=int, default=None)
parser.add_argument("--module", default="SOURCE.VLD")
parser.add_argument("--raw", default=None, help="the whole console text instead (with \\r \\n escapes)")
parser.add_argument("--head-only", action="store_true", help="the output is the shared expected_head.asm")
args = parser.parse_args()

def unescape(text):
    return text.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")

if args.raw is not None:
    console = unescape(args.raw).encode("cp866")
else:
    console = b"".join(b"\r%s(%d)" % (args.module.encode("latin-1"), n) for n in range(2, args.lines + 2))
    console += b"\n" + (unescape(args.message).encode("cp866") if args.message else b"")
status = args.status if args.status is not None else (2 if args.message else 0)
case = pathlib.Path(args.case_dir)
case.mkdir(parents=True, exist_ok=True)
(case / "expected.out").write_bytes(console)
(case / "status").write_text(f"{status}\n")
if args.head_only:
    (case / "expected_head").write_bytes(b"")
    (case / "expected.asm").unlink(missing_ok=True)
