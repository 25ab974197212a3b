#!/usr/bin/env python3
"""Writes the expected files of this case: 100 000 nested "if" statements
(source.py prints them), one a line, must end with the depth message at the
257th (line 258), not exhaust the compiler's stack."""
import pathlib

here = pathlib.Path(__file__).parent
console = b"".join(b"\rSOURCE.VLD(%d)" % n for n in range(2, 259))
console += b"\n" + "Слишком глубокая вложенность\n".encode("cp866")
(here / "expected.out").write_bytes(console)
(here / "status").write_text("2\n")
