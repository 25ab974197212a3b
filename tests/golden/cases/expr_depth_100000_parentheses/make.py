#!/usr/bin/env python3
"""Writes this case: an expression nested in 100 000 parentheses must end
with the depth message (found on line 3), not exhaust the compiler's stack."""
import pathlib

here = pathlib.Path(__file__).parent
depth = 100_000
source = "byte b;\nbegin\n  b = " + "(" * depth + "1" + ")" * depth + ";\nend\n"
(here / "source.vld").write_bytes(source.encode("cp866"))
console = b"".join(b"\rSOURCE.VLD(%d)" % n for n in (2, 3))
console += b"\n" + "Слишком сложное выражение\n".encode("cp866")
(here / "expected.out").write_bytes(console)
(here / "status").write_text("2\n")
