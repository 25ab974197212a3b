#!/usr/bin/env python3
"""Writes the expected files of this case: an expression nested in 100 000
parentheses (source.py prints it) must end with the depth message (found on
line 3), not exhaust the compiler's stack."""
import pathlib

here = pathlib.Path(__file__).parent
console = b"".join(b"\rSOURCE.VLD(%d)" % n for n in (2, 3))
console += b"\n" + "Слишком сложное выражение\n".encode("cp866")
(here / "expected.out").write_bytes(console)
(here / "status").write_text("2\n")
