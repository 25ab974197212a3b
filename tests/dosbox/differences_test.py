#!/usr/bin/env python3
"""The comparison of a dosrun run with a DOSBox run, without either: every
way two runs can differ is reported, and two equal runs pass."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_with_dosbox import Run, differences  # noqa: E402

FILES = {"VELDRIN.007": b"\x01\x02\x03", "VELDRIN.TMP": b"abc"}


class Differences(unittest.TestCase):
    def test_equal_runs_pass(self):
        self.assertEqual(differences(Run(0, b"02+", dict(FILES)), Run(0, b"02+", dict(FILES))), [])

    def test_each_difference_is_reported(self):
        mine = Run(0, b"Hello\r\n", dict(FILES))
        cases = [
            ("exit status", Run(1, b"Hello\r\n", dict(FILES)), "exit status: dosrun 0, DOSBox 1"),
            ("a byte of output", Run(0, b"Hellp\r\n", dict(FILES)), "first difference at 4"),
            ("output cut short", Run(0, b"Hello", dict(FILES)), "DOSBox 5 bytes, first difference at 5"),
            ("a file missing", Run(0, b"Hello\r\n", {"VELDRIN.TMP": b"abc"}), "files: dosrun left"),
            ("a file's bytes", Run(0, b"Hello\r\n", dict(FILES, **{"VELDRIN.007": b"\x01\x02"})),
             "VELDRIN.007: dosrun 3 bytes, DOSBox 2 bytes"),
            ("DOSBox killed", Run(None, b"", dict(FILES)), "DOSBox did not finish"),
            ("DOSBox not run", Run(125, b"", dict(FILES), b"no status"), "DOSBox did not run the program: no status"),
        ]
        for what, theirs, expected in cases:
            with self.subTest(what):
                found = differences(mine, theirs)
                self.assertTrue(any(expected in line for line in found), found)

    def test_dosrun_killed(self):
        found = differences(Run(None, b"", {}), Run(0, b"", {}))
        self.assertIn("dosrun did not finish", found)


if __name__ == "__main__":
    unittest.main()
