#!/usr/bin/env python3
"""Writes this case: 256 nested "if" statements are the deepest nesting that
compiles. If k (1 to 256) tests TRUE, jumps over nothing to its then label
k + 2 and is closed by label 515 - k, written from the innermost out."""
import pathlib

here = pathlib.Path(__file__).parent
depth = 256
source = "begin\n" + "if TRUE then\n" * depth + "end\n" * depth + "end\n"
(here / "source.vld").write_bytes(source.encode("cp866"))

def label(n):
    return "@%05d" % n

end_label = lambda k: depth + 3 + depth - k
body = []
for k in range(1, depth + 1):
    body += ["mov     AL,1", "or      AL,AL", "jnz     " + label(k + 2), "jmp     " + label(end_label(k)),
             label(k + 2) + ": nop"]
body += [label(end_label(k)) + ": nop" for k in range(depth, 0, -1)]
lines = ["code    segment", "assume  CS:code", "org     100H", "@00001: mov     DX,CS", "add     DX,4096",
         "mov     DS,DX", "add     DX,4096", "mov     SS,DX", "jmp     @00002", "", "@00002: push    BP",
         "mov     BP,SP", "sub     SP,00000"] + body + ["mov     SP,BP", "pop     BP", "mov     AX,4C00H",
         "int     21H", "code    ends", "end     @00001"]
text = "".join((t if t.startswith("@") else "        " + t) + "\r\n" for t in lines)
(here / "expected.asm").write_bytes(text.encode("cp866"))
line_ends = source.rstrip().count("\n")
console = b"".join(b"\rSOURCE.VLD(%d)" % n for n in range(2, line_ends + 2)) + b"\n"
(here / "expected.out").write_bytes(console)
(here / "status").write_text("0\n")
