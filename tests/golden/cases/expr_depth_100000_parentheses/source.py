#!/usr/bin/env python3
"""Prints this case's source: an expression nested in 100 000 parentheses on
line 3."""
import sys

depth = 100_000
sys.stdout.buffer.write(("byte b;\nbegin\n  b = " + "(" * depth + "1" + ")" * depth + ";\nend\n").encode("cp866"))
