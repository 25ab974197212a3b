#!/usr/bin/env python3
"""Writes this case: 100 000 nested "if" statements, one a line, must end
with the depth message at the 257th (line 258), not exhaust the compiler's
stack. The closing "end"s are left out: the compilation stops long before."""
import pathlib

here = pathlib.Path(__file__).parent
source = "begin\n" + "if 1<2then\n" * 100_000
(here / "source.vld").write_bytes(source.encode("cp866"))
console = b"".join(b"\rSOURCE.VLD(%d)" % n for n in range(2, 259))
console += b"\n" + "Слишком глубокая вложенность\n".encode("cp866")
(here / "expected.out").write_bytes(console)
(here / "status").write_text("2\n")
