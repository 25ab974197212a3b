#!/usr/bin/env python3
"""The engine's translator of hot blocks into WebAssembly against its
interpreter: the same programs run by the engine with every block translated
on its first entry (CPU8086_TRANSLATE_AFTER=0, heads cut short by the budget
too), after one entry (interpreted and translated blocks mixed), and never;
each run's status, kind, instruction count, message, output bytes, standard
error and files written must be the interpreter's. The programs: the
examples, the engine's test programs, the benchmarks cut short and lzbench
on a small input, a program whose code changes itself all the time (cut
short), a routine changed between calls from a block translated with it, one
that calls DOS for every character, and a fixture of the translator's guards
(words across the end of a segment, a far pointer there, a push that would
wrap the stack, INC and DEC between flag-reading jumps), and every
conditional jump after each op the translator tests the flags of itself, on
operands at the edges of their sign and width. Instruction limits
fall in the middle of blocks. Translating at 0 must translate some blocks,
and never none.

usage: translator_matches_interpreter.py --engine veldrin_engine.js --build BUILD_DIR
                                         --source SOURCE_DIR --nasm NASM
Exits with 77 (skipped) when node or the built engine is missing.
"""

import argparse
import os
import pathlib
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine_matches_native import NASM_HEAD, Engine, Native, engine_arguments, nasm_binary  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
THRESHOLDS = ("0", "1", "never")
FIELDS = ("status", "kind", "instructions", "message", "outputBytes", "errors", "files")

# The guards: every case ends in `report` (CF, AX) so that a flag or a
# register gone wrong shows in the output.
GUARDS = NASM_HEAD + """
start:  mov cx, 300
again:  mov bx, 0xFFFF
        mov word [bx], 0x1234   ; a word across the end of the segment
        mov ax, [bx]
        add [bx], ax
        mov ax, [bx]
        stc
        call report
        mov word [0xFFFE], 0x5678
        mov word [0], 0x9ABC
        les di, [0xFFFE]        ; a far pointer across the end
        mov ax, es
        add ax, di
        push ds
        pop es
        clc
        call report
        mov ax, 0xFFFF
        add ax, 1               ; CF set, then kept by INC and DEC
        inc ax
        dec bx
        jc carried
        mov ax, 1
carried: call report
        mov ax, 0x7FFF
        inc ax                  ; OF from INC
        jo over
        mov ax, 2
over:   sub ax, 0x8001
        jl less
        mov ax, 3
less:   cmp al, 0x80
        jbe below
        mov ax, 4
below:  shl ax, 1
        jc shifted
        sar ax, 1
shifted: call report
        loop again
        mov sp, 1               ; the next push wraps the stack: the run stops
        push ax
        exit 0
"""

JCC = ("jo", "jno", "jb", "jnb", "je", "jne", "jbe", "ja", "js", "jns", "jp", "jnp", "jl", "jge", "jle", "jg")
# Ops whose flags the jumps read, each after `mov cx, ax` (AX and BX the pair).
FLAG_OPS = ("cmp ax, bx", "cmp al, bl", "sub cx, bx", "add cx, bx", "add cl, bl", "and cx, bx", "test al, bl",
            "xor cx, bx", "inc cx", "dec cx", "shl cx, 1", "shr cl, 1", "sar cx, 1")
PAIRS = ((0, 0), (1, 2), (2, 1), (0x7FFF, 0x8000), (0x8000, 0x7FFF), (0xFFFF, 1), (0x80, 0x7F), (0x7F, 0x80),
         (0x1234, 0x1234), (0xFF, 0xFF01))


def jumps_program():
    """Every conditional jump after each flag-writing op, on each pair of
    operands: a word of the 16 jumps' outcomes per op and pair, reported."""
    lines = [NASM_HEAD, "start:"]
    for a, b in PAIRS:
        lines.append(f"        mov ax, {a}\n        mov bx, {b}")
        for op in FLAG_OPS:
            lines.append("        xor dx, dx")
            for jcc in JCC:
                n = len(lines)
                lines.append(f"        shl dx, 1\n        mov cx, ax\n        {op}\n        {jcc} taken{n}\n"
                             f"        jmp past{n}\ntaken{n}: or dl, 1\npast{n}:")
            lines.append("        push ax\n        mov ax, dx\n        call report\n        pop ax")
    lines.append("        exit 0")
    return "\n".join(lines) + "\n"


# A routine whose immediate changes between its calls, each call from a
# block translated with the routine as it first was (decoded by a first
# call before the loop).
PATCHED_ROUTINE = NASM_HEAD + """
start:  mov cx, 200
        xor si, si
        call routine
again:  call routine
        add si, ax
        mov [cs:routine + 1], cx
        loop again
        mov ax, si
        call report
        exit 0
routine: mov ax, 0x1234
        ret
"""

LZ_INPUT = (b"a small input for the benchmark, said twice: " * 40)


def cases(native, source_dir, nasm):
    compiled = lambda path, name: native.compile(path.read_bytes(), name)[1]  # noqa: E731
    examples = source_dir / "examples"
    programs = HERE / "programs"
    bench_programs = source_dir / "bench" / "tools" / "programs"
    return [
        ("hello", compiled(examples / "hello.vld", "HELLO"), {}),
        ("structures", compiled(examples / "structures.vld", "STRUCT"), {}),
        ("recursion", compiled(programs / "recursion.vld", "RECURSE"), {}),
        ("divide error", compiled(programs / "divide.vld", "DIVIDE"), {}),
        ("letters, cut short", compiled(programs / "letters_slowly.vld", "LETTERS"), {"limit": 30_000_017}),
        ("nimbench, cut short", compiled(source_dir / "bench" / "nim" / "nimbench.vld", "NIMBENCH"),
         {"limit": 40_000_003}),
        ("lzbench", compiled(source_dir / "bench" / "lz" / "lzbench.vld", "LZBENCH"),
         {"files": {"VELDRIN.TMP": LZ_INPUT}}),
        # Translated on every entry, each round's changed blocks are
        # translated afresh: some thousands of rounds.
        ("code that changes itself", nasm_binary(nasm, (bench_programs / "self_patching.nasm").read_text()),
         {"limit": 20_001}),
        ("DOS for every character", compiled(bench_programs / "dos_chars.vld", "DOSCHARS"), {"limit": 5_000_009}),
        ("a routine changed between calls", nasm_binary(nasm, PATCHED_ROUTINE), {}),
        ("conditional jumps", nasm_binary(nasm, jumps_program()), {}),
        ("guards", nasm_binary(nasm, GUARDS), {}),
        ("guards, cut short", nasm_binary(nasm, GUARDS), {"limit": 4_321}),
    ]


def main():
    args = engine_arguments(argparse.ArgumentParser())
    if not args:
        return 77
    native, failures = Native(args.build), []
    engines = {t: Engine(args.engine, {"CPU8086_TRANSLATE_AFTER": t}) for t in THRESHOLDS}
    translations = {t: 0 for t in THRESHOLDS}
    try:
        for case, com, options in cases(native, args.source, args.nasm):
            ran = {t: engine.run(com, **options) for t, engine in engines.items()}
            interpreted = ran["never"]
            for t in THRESHOLDS:
                translations[t] += ran[t]["translations"]
                for field in FIELDS:
                    if ran[t][field] != interpreted[field]:
                        failures.append(f"{case}: {field} translated after {t}: {str(ran[t][field])[:200]}, "
                                        f"interpreted: {str(interpreted[field])[:200]}")
    finally:
        for engine in engines.values():
            engine.close()
    if translations["0"] == 0:
        failures.append("translating every block translated none")
    if translations["never"] != 0:
        failures.append(f"translating never translated {translations['never']} blocks")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
