#!/usr/bin/env python3
"""Checks the program generator against the compiler: generated programs of
several seeds and sizes compile with status 0 and a complete output, the
generator's label count matches the labels the compiler wrote, sizes stay
near their target, and the same seed gives the same program.

Usage: test_progen.py VELDRIN
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402
import progen  # noqa: E402

VELDRIN = None
LABEL = re.compile(rb"^@(\d{5}):", re.MULTILINE)


def compile_text(text, work):
    with open(os.path.join(work, "PROG.VLD"), "w", newline="\n") as out:
        out.write(text)
    done = subprocess.run([VELDRIN, "PROG"], cwd=work, capture_output=True)
    with open(os.path.join(work, "PROG.ASM"), "rb") as asm:
        return done.returncode, done.stdout, asm.read()


class GeneratedPrograms(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="progen-test-")

    def tearDown(self):
        self.work.cleanup()

    def check_compiles(self, seed, lines):
        text, _, stats = progen.generate(seed, lines)
        status, console, asm = compile_text(text, self.work.name)
        self.assertEqual(status, 0, "seed %d, %d lines: %r" % (seed, lines, console[-200:]))
        self.assertTrue(asm.endswith(b"        code    ends\r\n        end     @00001\r\n"))
        code_labels = [int(m) for m in LABEL.findall(asm) if int(m) != 65535]
        self.assertEqual(max(code_labels), stats["labels"] - 1, "label accounting, seed %d" % seed)
        self.assertLessEqual(stats["lines"], lines)
        self.assertGreaterEqual(stats["lines"], lines * 9 // 10)

    def test_seeds_and_sizes_compile(self):
        for seed in (1, 2, 3):
            for lines in (1000, 8000):
                with self.subTest(seed=seed, lines=lines):
                    self.check_compiles(seed, lines)

    def test_largest_program_compiles_within_the_tables(self):
        text, _, stats = progen.generate(5, 50000)
        self.assertGreater(stats["types"], 100)
        self.assertGreater(stats["globals"], 100)
        self.assertGreater(stats["call_patches"], 50)
        self.check_compiles(5, 50000)

    def test_same_seed_same_program(self):
        first = progen.generate(11, 3000)
        self.assertEqual(first, progen.generate(11, 3000))
        self.assertNotEqual(first[0], progen.generate(12, 3000)[0])

    def test_comment_source_compiles(self):
        path = os.path.join(self.work.name, "PROG.VLD")
        size = bench.comment_source(path, 3, 4)
        self.assertGreater(size, 3_000_000)
        done = subprocess.run([VELDRIN, "PROG"], cwd=self.work.name, capture_output=True)
        self.assertEqual(done.returncode, 0)


if __name__ == "__main__":
    VELDRIN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
