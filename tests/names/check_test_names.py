#!/usr/bin/env python3
"""check_test_names.py CTEST BUILD_DIR: every test's name short enough that
ctest's lines fit a terminal of 100 columns: the line `ctest -N` prints for
it, and the line a run prints, where every name is padded with dots to the
longest one ("NNNN/NNNN Test #NNNN: NAME ...   Passed    0.01 sec").
Prints each name that is too long with the most it may have."""

import re
import subprocess
import sys

COLUMNS = 100
# After the longest name a run line has " ...", then "   Passed", then the
# time as "%7.2f sec".
AFTER_LONGEST = len(" ...") + len("   Passed") + len("    0.01 sec")


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "-N", "--test-dir", build], capture_output=True, text=True, check=True).stdout
    names = re.findall(r"^ *Test +#\d+: (.*)$", listing, re.MULTILINE)
    if not names:
        print("ctest -N listed no tests:\n" + listing)
        return 1
    digits = len(str(len(names)))
    # "NNNN/NNNN Test #NNNN: "
    before_name = 2 * digits + 1 + len(" Test #") + digits + len(": ")
    longest_allowed = COLUMNS - 1 - before_name - AFTER_LONGEST
    too_long = [line for line in listing.splitlines() if len(line) >= COLUMNS]
    too_long += [name for name in names if len(name) > longest_allowed]
    for name in too_long:
        print("%d characters: %s" % (len(name), name))
    if too_long:
        print("names may have at most %d characters (%d tests)" % (longest_allowed, len(names)))
        return 1
    print("%d names, the longest %d characters of at most %d" % (len(names), max(map(len, names)), longest_allowed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
