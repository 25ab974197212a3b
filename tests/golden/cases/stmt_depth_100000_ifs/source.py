#!/usr/bin/env python3
"""Prints this case's source: 100 000 nested "if" statements, one a line,
without their closing "end"s (the compilation stops long before)."""
import sys

sys.stdout.buffer.write(("begin\n" + "if 1<2then\n" * 100_000).encode("cp866"))
