#!/usr/bin/env python3
"""The run() of toolchain.py: input larger than a pipe holds goes in while
both outputs come out, kept apart; the exit status and the peak memory come
back; a run past its time limit is killed with its children."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from toolchain import run  # noqa: E402


class Run(unittest.TestCase):
    def test_input_outputs_and_status(self):
        data = os.urandom(1 << 20)
        done = run(["sh", "-c", "cat; echo to-err >&2; exit 3"], input=data)
        self.assertEqual((done.status, done.stdout, done.stderr), (3, data, b"to-err\n"))
        self.assertGreater(done.peak_rss_kb, 0)

    def test_killed_with_its_children_at_the_time_limit(self):
        with tempfile.TemporaryDirectory() as work:
            with self.assertRaises(subprocess.TimeoutExpired):
                run(["sh", "-c", "(sleep 0.4; touch late) & sleep 30"], cwd=work, timeout=0.1)
            time.sleep(0.8)
            self.assertFalse(os.path.exists(os.path.join(work, "late")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
