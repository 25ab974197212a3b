#!/usr/bin/env python3
"""The compiler at its limits, with sources generated at test time.

    limits_test.py BUILD_DIR [unittest options]

Every case runs the built veldrin on a generated source in a scratch
directory and checks its exit status, the message that ends its console and,
where it compiles, its output; some cases also assemble and run the program
(vasm2nasm, nasm and dosrun of the same build) to check what it computes.
"""
import os
import pathlib
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import toolchain  # noqa: E402

BUILD = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build").resolve()
TOOLS = toolchain.Toolchain.of_build(BUILD, instruction_limit=10_000_000)
MESSAGES = TOOLS.messages()

TOO_COMPLEX = MESSAGES["EXPRESSION_TOO_DEEP"]
TOO_DEEP = MESSAGES["STATEMENTS_TOO_DEEP"]
OUT_OF_MEMORY = MESSAGES["OUT_OF_MEMORY"]
TOO_MANY_LABELS = MESSAGES["TOO_MANY_LABELS"]
WRITE_ERROR = MESSAGES["WRITE_ERROR"]
NAME_TOO_LONG = MESSAGES["NAME_TOO_LONG"]
NO_IDENTIFIER = MESSAGES["NO_IDENTIFIER"]

PUT = """word pv;
void put(word v)
  pv = v;
  asm mov     BX,DS:[0]
  asm mov     CL,4
""" + "".join(f"""  asm mov     DL,{reg}
  asm {isolate}
  asm cmp     DL,10
  asm sbb     DH,DH
  asm not     DH
  asm and     DH,7
  asm add     DL,DH
  asm add     DL,48
  asm mov     AH,2
  asm int     21H
""" for reg, isolate in (("BH", "shr     DL,CL"), ("BH", "and     DL,15"), ("BL", "shr     DL,CL"),
                         ("BL", "and     DL,15"))) + """  asm mov     DL,10
  asm mov     AH,2
  asm int     21H
end
"""


SCRATCH = tempfile.TemporaryDirectory(prefix="veldrin-limits-")


def compile_source(source, file_size_limit=None):
    """Runs veldrin on `source` (bytes or a writer of SOURCE.VLD) in a new
    directory, kept for execute; the source is removed afterwards."""
    work = pathlib.Path(tempfile.mkdtemp(dir=SCRATCH.name))
    run = toolchain.compile_source(TOOLS.veldrin, source, work, "SOURCE", file_size_limit)
    (work / "SOURCE.VLD").unlink()
    return run


def execute(run):
    """Assembles and runs a compiled program; gives what it printed."""
    outcome = TOOLS.execute(run.work, "SOURCE")
    if not outcome.ran:
        raise AssertionError(outcome.describe())
    return outcome.output.decode()


def nested(depth, open_text, core, close_text):
    return (open_text * depth + core + close_text * depth).encode()


class Nesting(unittest.TestCase):
    """Nesting far past the bounds ends with the bound's message, status 2."""

    DEPTH = 100_000

    def test_expressions(self):
        d = self.DEPTH
        cases = {
            "parentheses": b"word x;\nbegin x = " + nested(d, "(", "1", ")") + b"; end",
            "indices": b"word a[2];\nbegin a[0] = " + nested(d, "a[", "0", "]") + b"; end",
            "arguments": b"word f(word v) return v; end\nbegin f(" + nested(d, "f(", "0", ")") + b"); end",
            "not": b"word x;\nbegin x = " + nested(d, "(!", "x", ")") + b"; end",
            "right operands": b"word x;\nbegin x = " + nested(d, "x + (", "1", ")") + b"; end",
            "initialiser": b"begin word x = " + nested(d, "(", "1", ")") + b"; end",
            "condition": b"begin if " + nested(d, "(", "TRUE", ")") + b" then end end",
        }
        for name, source in cases.items():
            with self.subTest(name):
                run = compile_source(source)
                self.assertEqual((run.status, run.message), (2, TOO_COMPLEX))

    def test_statements(self):
        d = self.DEPTH
        cases = {
            "if": nested(d, "if TRUE then\n", "", "end\n"),
            "else": nested(d, "if TRUE then else\n", "", "end\n"),
            "while": nested(d, "while TRUE do\n", "", "end\n"),
            "repeat": nested(d, "repeat\n", "", "until TRUE;\n"),
            "select": nested(d, "select case TRUE:\n", "", "end\n"),
            "default": nested(d, "select default:\n", "", "end\n"),
        }
        for name, body in cases.items():
            with self.subTest(name):
                run = compile_source(b"begin\n" + body + b"end\n")
                # Each open "while" holds its exit on the 64-entry jump patch stack.
                bound = OUT_OF_MEMORY if name == "while" else TOO_DEEP
                self.assertEqual((run.status, run.message), (2, bound))
                self.assertTrue(run.console.startswith(b"\rSOURCE.VLD(2)\rSOURCE.VLD(3)"))

    def test_deep_but_allowed_expression_computes(self):
        # 200 nested parenthesised additions: within the bound, and right.
        source = PUT + "begin put(" + "1 + (" * 100 + "1" + ")" * 100 + "); end\n"
        run = compile_source(source.encode())
        self.assertEqual(run.status, 0, run.message)
        self.assertEqual(execute(run), "0065\n")


class SaveStack(unittest.TestCase):
    """mk().lo + (mk().lo + (...)): each pending 4-byte result in DX:AX is
    pushed, both words, before the next call; two register saves a level."""

    def source(self, levels):
        return (PUT + "struct S4 word lo; word hi; end\nS4 mk() S4 r; r.lo = 1; r.hi = 2; return r; end\n"
                + "begin put(" + "mk().lo + (" * levels + "mk().lo" + ")" * levels + "); end\n").encode()

    def test_saves_at_the_capacity_and_past_it(self):
        for levels in (63, 64):  # 126 and 128 saves
            with self.subTest(levels=levels):
                run = compile_source(self.source(levels))
                self.assertEqual(run.status, 0, run.message)
                self.assertEqual((run.output.count(b"push    DX"), run.output.count(b"push    AX")),
                                 (levels, levels + 1))  # and the argument of put
                self.assertEqual(execute(run), f"{levels + 1:04X}\n")
        run = compile_source(self.source(65))
        self.assertEqual((run.status, run.message), (2, OUT_OF_MEMORY))


class Tables(unittest.TestCase):
    """Tables that the golden cases do not fill: at capacity, and one past."""

    def check(self, make, capacity, message):
        full = compile_source(make(capacity).encode())
        self.assertEqual(full.status, 0, full.message)
        past = compile_source(make(capacity + 1).encode())
        self.assertEqual((past.status, past.message), (2, message))
        return full

    def test_functions(self):
        self.check(lambda n: "".join(f"void f{k}();\n" for k in range(n)) + "begin end\n", 128, OUT_OF_MEMORY)

    def test_parameters(self):
        def source(n):
            return "".join(f"void f{k}(" + "; ".join(f"byte p{j}" for j in range(min(100, n - 100 * k))) + ");\n"
                           for k in range((n + 99) // 100)) + "begin end\n"
        self.check(source, 512, OUT_OF_MEMORY)

    def test_locals_in_one_body_and_reused_by_blocks(self):
        def source(n):
            return "begin\n" + "".join(f"byte l{k};\n" for k in range(n)) + "end\n"
        self.check(source, 128, OUT_OF_MEMORY)
        # Locals of a closed block are gone: 100 in each of many blocks fit.
        blocks = "".join("if TRUE then\n" + "".join(f"byte l{k};\n" for k in range(100)) + "end\n"
                         for _ in range(10))
        self.assertEqual(compile_source(("begin\n" + blocks + "end\n").encode()).status, 0)

    def test_pending_calls_are_all_patched(self):
        def source(n):
            return "word f();\nvoid g()\n" + "f();\n" * n + "end\nword f() return 7; end\nbegin g(); end\n"
        run = self.check(source, 128, OUT_OF_MEMORY)
        self.assertNotIn(b"call    near ptr @00000", run.output)

    def test_open_loop_exits(self):
        # In the main program the jump patch stack holds the while's own exit
        # and 63 more; in a function body the driver's entry takes one.
        def in_main(n):
            return "begin while TRUE do\n" + "exit\n" * n + "end end\n"
        self.check(in_main, 63, OUT_OF_MEMORY)

        def in_function(n):
            return "void f() while TRUE do\n" + "exit\n" * n + "end end\nbegin end\n"
        self.check(in_function, 62, OUT_OF_MEMORY)

    def test_string_pool_by_literals(self):
        # 8192 bytes: 63 literals of 127 characters and NULs, then one of 127 more.
        def source(total):
            parts, left = [], total
            while left > 0:
                size = min(128, left)
                parts.append('"' + "s" * (size - 1) + '"')
                left -= size
            return "char @p;\nbegin\n" + "".join(f"@p = {part};\n" for part in parts) + "end\n"
        self.check(source, 8192, OUT_OF_MEMORY)


class Labels(unittest.TestCase):
    def test_label_exhaustion(self):
        # Each "if" takes two labels; 65534 is the last number code may get.
        def source(ifs):
            return ("begin\n" + "if TRUE then end\n" * ifs + "end\n").encode()
        fits = compile_source(source(32765))
        self.assertEqual(fits.status, 0, fits.message)
        self.assertNotIn(b"@65535", fits.output)
        past = compile_source(source(32767))
        self.assertEqual((past.status, past.message), (2, TOO_MANY_LABELS))
        # The compilation stops once label 65534 is placed: its line is the last.
        self.assertTrue(past.output.endswith(b"\r\n@65534: nop\r\n"), past.output[-60:])

    def test_label_exhaustion_at_a_function_entry(self):
        # f's body takes labels 2 to 65533, so g's entry gets 65534: the
        # frame entry is written up to "mov BP,SP" before the compilation stops.
        source = ("void f() " + "if TRUE then end\n" * 32765 + "end\nvoid g() end\nbegin\nend\n").encode()
        run = compile_source(source)
        self.assertEqual((run.status, run.message), (2, TOO_MANY_LABELS))
        self.assertTrue(run.output.endswith(b"\r\n@65534: push    BP\r\n        mov     BP,SP\r\n"),
                        run.output[-60:])


class LineAndTokenLengths(unittest.TestCase):
    def test_asm_lines_around_the_line_length(self):
        for length in (1, 117, 118, 119, 120, 200, 4095, 4096, 4097, 100_000):
            with self.subTest(length=length):
                text = ("nop;" * length)[:length]
                run = compile_source(f"begin\nasm {text}\nend\n".encode())
                if run.status == 0:
                    self.assertIn(b"        " + text.encode() + b"\r\n", run.output)
                else:
                    self.assertEqual(run.status, 2)
                    self.assertTrue(run.message.endswith("\n") and len(run.message) < 80, run.message)

    def test_strings_around_the_line_length(self):
        for length in (0, 1, 105, 106, 107, 108, 200, 4096, 8191):
            with self.subTest(length=length):
                text = "".join(chr(ord("a") + k % 26) for k in range(length))
                run = compile_source(f'define @S "{text}"\nbegin end\n'.encode())
                self.assertEqual(run.status, 0, run.message)
                self.assertEqual(string_pool_text(run.output), text.encode() + b"\0")

    def test_tokens_across_the_read_buffer(self):
        # A 63-digit number, a 15-character name and CR LF at every position
        # around the end of the first 4096-byte block.
        name, number = "abcdefghijklmno", "0" * 62 + "7"
        for pad in range(4096 - 100, 4096 + 2):
            with self.subTest(pad=pad):
                source = (b" " * pad + f"word {name};\r\nbegin {name} = {number}; end\r\n".encode())
                run = compile_source(source)
                self.assertEqual((run.status, run.message), (0, ""))

    def test_names_and_numbers_at_their_lengths(self):
        cases = [
            ("n" * 15, "word {};\nbegin {} = 1; end\n", 0, ""),
            ("n" * 16, "word {};\nbegin end\n", 2, NAME_TOO_LONG),
            ("n" * 63, "begin {} = 1; end\n", 2, NO_IDENTIFIER),
            ("n" * 64, "begin {} = 1; end\n", 2, NAME_TOO_LONG),
            ("0" * 62 + "1", "word x;\nbegin x = {}; end\n", 0, ""),
            ("0" * 63 + "1", "word x;\nbegin x = {}; end\n", 2, NAME_TOO_LONG),
        ]
        for token, form, status, message in cases:
            with self.subTest(token=len(token), form=form):
                run = compile_source(form.format(token, token).encode())
                self.assertEqual((run.status, run.message), (status, message))


def string_pool_text(output):
    """The bytes of the "db" lines from label 65535 on, joined, each
    line's text between its first and last double quote, and its ",0"."""
    lines = output.split(b"\r\n")
    start = next(i for i, line in enumerate(lines) if line.startswith(b"@65535: "))
    joined = b""
    for line in lines[start:]:
        text = line[8:]
        if not text.startswith(b"db"):
            break
        first, last = text.index(b'"'), text.rindex(b'"')
        joined += text[first + 1:last]
        if text[last + 1:].endswith(b",0"):
            joined += b"\0"
    return joined


class LargeSource(unittest.TestCase):
    """A source of about 100 MB, mostly comments, more than 65535 lines: it
    compiles to the output of a small source, the progress shows the true
    line numbers past 65535, and the compiler's memory does not grow with the
    source."""

    def write_source(self, megabytes):
        line = b"// " + b"c" * 996 + b"\n"      # 1000 bytes a line
        block = b"/* " + b"b" * 1000 + b"\n" * 50 + b" */\n"

        def write(out):
            out.write(b"word x;\n")
            for k in range(megabytes):
                out.write(line * 900)
                out.write(block * 90)
            out.write(b"begin x = 1; end\n")
        return write

    def lines_of(self, megabytes):
        return 1 + megabytes * (900 + 90 * 51) + 1

    def test_large_source(self):
        small = compile_source(self.write_source(1))
        large = compile_source(self.write_source(100))
        self.assertEqual((large.status, small.status), (0, 0), large.message)
        self.assertEqual(large.output, small.output)
        lines = self.lines_of(100)
        self.assertGreater(lines, 65536 * 5)
        last = f"\rSOURCE.VLD({lines})\n".encode()
        self.assertTrue(large.console.endswith(last), large.console[-60:])
        self.assertIn(b"\rSOURCE.VLD(65535)\rSOURCE.VLD(65536)\rSOURCE.VLD(65537)", large.console)
        growth = large.peak_rss_kb - small.peak_rss_kb
        print(f"\npeak resident size: {small.peak_rss_kb} KB for 1 MB, {large.peak_rss_kb} KB for 100 MB",
              file=sys.stderr)
        self.assertLess(growth, 4096, "memory grows with the source")


class FullDisk(unittest.TestCase):
    def test_output_that_cannot_be_written(self):
        body = "".join(f"x = x + {k};\n" for k in range(20000))
        for limit in (0, 1, 100, 4096, 65536):
            with self.subTest(limit=limit):
                run = compile_source(f"word x;\nbegin\n{body}end\n".encode(), file_size_limit=limit)
                self.assertEqual((run.status, run.message), (2, WRITE_ERROR))
                self.assertLessEqual(len(run.output or b""), limit)


if __name__ == "__main__":
    unittest.main(verbosity=2)
