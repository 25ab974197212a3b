#!/usr/bin/env python3
"""Compiler throughput: veldrin against tcc -c and bcc -S on the same programs.

For each size, progen.py writes a Veldrin program and its C twin; each
compiler compiles its text RUNS times, the three taking turns in an order
that turns by one each round, after one untimed run each that warms the
page cache. The median wall time of each
gives lines per second (of its own source) and the ratios of the times, so
the ratios compare the same program. A peer that is not installed is left
out of the table. Then veldrin's peak resident memory (wait4 of the child,
from the small helper peak_rss.c) is measured on sources of growing size, then on about 100 MB
made mostly of long comments and on one asm line of a fifth of that.

With --baseline PATH, an earlier veldrin build takes its turn beside the
others, so that a change is measured side by side with what it replaces.
With --old-output written, the old output each veldrin run replaces has
been written out to the disk and read back first (os.sync), as an output is
some seconds after the run that wrote it; by default it is the last run's,
its pages still waiting to be written.
With --callgrind, veldrin also runs once under valgrind's callgrind on the
largest program, and the instructions it executed are given per source line.

Usage: bench.py --veldrin PATH [--sizes 1000,5000,20000,50000] [--runs 11]
                [--seed 1] [--comment-mb 100] [--baseline PATH]
                [--old-output last|written] [--callgrind] [--json FILE]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import progen  # noqa: E402


def run_child(argv, cwd):
    """Runs argv with its output discarded; gives (seconds, status)."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    status = child.wait()
    return time.perf_counter() - start, status


def compilers(veldrin, baseline=None):
    """(label, source file, argv) for each available compiler; `baseline`, an
    earlier veldrin build, takes turns with the others too."""
    found = [("veldrin", "PROG.VLD", [veldrin, "PROG"])]
    if baseline:
        found.append(("baseline", "PROG.VLD", [baseline, "PROG"]))
    if shutil.which("tcc"):
        found.append(("tcc -c", "prog.c", ["tcc", "-c", "prog.c", "-o", "prog.o"]))
    if shutil.which("bcc"):
        found.append(("bcc -S", "prog.c", ["bcc", "-S", "prog.c", "-o", "prog.s"]))
    return found


def count_lines(path):
    with open(path, "rb") as source:
        return source.read().count(b"\n")


def write_out_old_output(work):
    """Has the old output written to the disk and its pages read into memory."""
    os.sync()
    with open(os.path.join(work, "PROG.ASM"), "rb") as old:
        while old.read(1 << 20):
            pass


def time_size(veldrin, size, seed, runs, work, baseline=None, old_output="last"):
    vtext, ctext, stats = progen.generate(seed, size)
    with open(os.path.join(work, "PROG.VLD"), "w", newline="\n") as out:
        out.write(vtext)
    with open(os.path.join(work, "prog.c"), "w", newline="\n") as out:
        out.write(ctext)
    entries = compilers(veldrin, baseline)
    times = {label: [] for label, _, _ in entries}
    for label, _, argv in entries:  # warm-up, and every program must compile
        _, status = run_child(argv, work)
        if status != 0:
            raise SystemExit("%s failed (status %d) on the %d-line program, seed %d"
                             % (label, status, size, seed))
    # The order turns by one each round: a compiler that always ran right
    # after the same other one (after the slow bcc, or just after a veldrin
    # that freed the pages it is about to take) would carry that neighbour's
    # effect in all its figures.
    for round_index in range(runs):
        shift = round_index % len(entries)
        for label, _, argv in entries[shift:] + entries[:shift]:
            if old_output == "written" and label in ("veldrin", "baseline"):
                write_out_old_output(work)
            times[label].append(run_child(argv, work)[0])
    row = {"target": size, "lines": stats["lines"], "labels": stats["labels"],
           "asm_bytes": os.path.getsize(os.path.join(work, "PROG.ASM")), "compilers": {}}
    for label, source, _ in entries:
        median = statistics.median(times[label])
        lines = count_lines(os.path.join(work, source))
        row["compilers"][label] = {"seconds": median, "lines": lines, "lines_per_s": lines / median}
    return row


def comment_source(path, megabytes, seed):
    """A small program whose head is `megabytes` MB of line and block comments."""
    vtext, _, _ = progen.generate(seed, 1000)
    line = "// " + "comment text that the lexer skips, " * 3 + "\n"
    block = "/* " + "a block comment line inside /* a nested one */ " * 2 + "*/\n"
    chunk = (line * 9 + block) * 100
    target = megabytes * 1_000_000
    with open(path, "w", newline="\n") as out:
        written = 0
        while written < target:
            out.write(chunk)
            written += len(chunk)
        out.write(vtext)
    return os.path.getsize(path)


def memory_rows(veldrin, seed, comment_mb, work):
    helper = build_peak_rss(work)
    rows = []
    for size in (1000, 10000, 50000):
        vtext, _, _ = progen.generate(seed, size)
        with open(os.path.join(work, "MEM.VLD"), "w", newline="\n") as out:
            out.write(vtext)
        rows.append(measure_memory(helper, veldrin, work, "%d-line program" % size))
    if comment_mb > 0:
        comment_source(os.path.join(work, "MEM.VLD"), comment_mb, seed)
        rows.append(measure_memory(helper, veldrin, work, "%d MB of comments + 1000 lines" % comment_mb))
        asm_mb = max(1, comment_mb // 5)
        with open(os.path.join(work, "MEM.VLD"), "w", newline="\n") as out:
            out.write("begin\nasm " + "nop " * (asm_mb * 250_000) + "\nend\n")
        rows.append(measure_memory(helper, veldrin, work, "one asm line of %d MB" % asm_mb))
    return rows


def build_peak_rss(work):
    """The small C helper that measures one child's peak RSS (see peak_rss.c):
    a direct child of this Python process would inherit its high-water mark."""
    helper = os.path.join(work, "peak_rss")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peak_rss.c")
    subprocess.run(["cc", "-O2", "-o", helper, source], check=True)
    return helper


def measure_memory(helper, veldrin, work, what):
    source = os.path.join(work, "MEM.VLD")
    start = time.perf_counter()
    done = subprocess.run([helper, veldrin, "MEM"], cwd=work,
                          capture_output=True, text=True, check=True)
    seconds = time.perf_counter() - start
    status, rss = (int(field) for field in done.stdout.split())
    if status != 0:
        raise SystemExit("veldrin failed (status %d) on %s" % (status, what))
    return {"source": what, "source_bytes": os.path.getsize(source),
            "asm_bytes": os.path.getsize(os.path.join(work, "MEM.ASM")),
            "peak_rss_kb": rss, "seconds": seconds}


def count_instructions(veldrin, label, seed, size, work):
    """Instructions of one veldrin run on the program of `size` lines, from
    callgrind's summary; None when valgrind is not installed."""
    if not shutil.which("valgrind"):
        print("  valgrind not installed: no instruction count")
        return None
    vtext, _, stats = progen.generate(seed, size)
    with open(os.path.join(work, "PROG.VLD"), "w", newline="\n") as out:
        out.write(vtext)
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", veldrin, "PROG"],
                          cwd=work, capture_output=True, text=True)
    refs = [line for line in done.stderr.splitlines() if "Collected :" in line]
    if done.returncode != 0 or not refs:
        raise SystemExit("callgrind run failed:\n" + done.stderr[-2000:])
    total = int(refs[-1].split(":")[-1])
    lines = count_lines(os.path.join(work, "PROG.VLD"))
    print("%s instructions (callgrind) on the %d-line program: %d M, %d per source line"
          % (label, lines, total / 1e6, total / lines))
    return {"lines": lines, "instructions": total}


def print_throughput(rows):
    labels = list(rows[0]["compilers"])
    print("Compiler throughput, median of the timed runs (lines per second of each source)")
    head = "%8s %9s" % ("lines", "asm MB") + "".join("  %22s" % l for l in labels)
    others = [l for l in labels if l != "veldrin"]
    head += "".join("  %16s" % ("veldrin/" + l.split()[0]) for l in others)
    print(head)
    for row in rows:
        text = "%8d %9.1f" % (row["lines"], row["asm_bytes"] / 1e6)
        for label in labels:
            c = row["compilers"][label]
            text += "  %7.1f ms %8.0f k/s" % (c["seconds"] * 1e3, c["lines_per_s"] / 1e3)
        v = row["compilers"]["veldrin"]["seconds"]
        for label in others:
            text += "  %15.2fx" % (row["compilers"][label]["seconds"] / v)
        print(text)


def print_memory(rows):
    print("veldrin peak resident memory")
    for row in rows:
        print("  %-34s %9.2f MB in %9.2f MB out  %6.2f MB RSS  %7.2f s"
              % (row["source"], row["source_bytes"] / 1e6, row["asm_bytes"] / 1e6,
                 row["peak_rss_kb"] / 1024, row["seconds"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--veldrin", required=True)
    parser.add_argument("--sizes", default="1000,5000,20000,50000")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--comment-mb", type=int, default=100)
    parser.add_argument("--baseline", help="an earlier veldrin build, timed in the same turns")
    parser.add_argument("--old-output", choices=("last", "written"), default="last",
                        help="what a veldrin run replaces: the last run's output, or one written out first")
    parser.add_argument("--callgrind", action="store_true")
    parser.add_argument("--json")
    args = parser.parse_args()
    veldrin = os.path.abspath(args.veldrin)
    baseline = os.path.abspath(args.baseline) if args.baseline else None
    with tempfile.TemporaryDirectory(prefix="veldrin-bench-") as work:
        rows = [time_size(veldrin, int(size), args.seed, args.runs, work, baseline, args.old_output)
                for size in args.sizes.split(",")]
        print_throughput(rows)
        missing = [p for p in ("tcc", "bcc") if not shutil.which(p)]
        if missing:
            print("  not installed, left out: %s" % ", ".join(missing))
        memory = memory_rows(veldrin, args.seed, args.comment_mb, work)
        print_memory(memory)
        instructions = None
        if args.callgrind:
            largest = int(args.sizes.split(",")[-1])
            instructions = {label: count_instructions(path, label, args.seed, largest, work)
                            for label, path in (("veldrin", veldrin), ("baseline", baseline)) if path}
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"throughput": rows, "memory": memory, "missing": missing,
                       "instructions": instructions}, out, indent=1)


if __name__ == "__main__":
    main()
