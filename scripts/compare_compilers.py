#!/usr/bin/env python3
"""Runs two builds of veldrin on the same sources and reports every source on
which their console bytes, exit status or .ASM differ.

The sources: the golden cases, the fuzz corpus, the examples and benchmarks,
random programs of the property generator and of the compiler benchmark's
generator, and damaged copies of all of them (cut short, a byte changed, a
line dropped or doubled, a token inserted). Each compiler runs in a
directory of its own on a file of the same name.

    scripts/compare_compilers.py OLD_VELDRIN NEW_VELDRIN [--seeds N] [--damage N]
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "property"))
sys.path.insert(0, str(ROOT / "bench" / "compiler"))

TOKENS = [b"begin", b"end", b"(", b")", b";", b"@", b"[", b"]", b"\"", b"'", b"#", b"/*", b"//", b"word", b"if",
          b"struct", b"section", b"\x1a", b"\r", b"\n", b"99999", b"asm"]


def given_sources():
    for case in sorted((ROOT / "tests" / "golden" / "cases").glob("*/source.vld")):
        yield case.parent.name, case.read_bytes()
    for path in sorted((ROOT / "tests" / "fuzz" / "corpus" / "veldrin").rglob("*")):
        if path.is_file():
            yield "corpus/" + path.name, path.read_bytes()
    for path in sorted(ROOT.glob("examples/*.vld")) + sorted(ROOT.glob("bench/*/*.vld")):
        yield path.name, path.read_bytes()


def generated_sources(seeds):
    from generator import generate as property_program
    import progen
    for seed in range(1, seeds + 1):
        yield f"property-{seed}", property_program(seed).source().encode("cp866", "replace")
    for seed in range(1, max(2, seeds // 10) + 1):
        yield f"progen-{seed}", progen.generate(seed, 300 * seed)[0].encode("cp866", "replace")


def damaged(name, source, rng):
    lines = source.split(b"\n")
    kind = rng.randrange(5)
    if kind == 0:
        return f"{name}~cut", source[:rng.randrange(len(source) + 1)]
    if kind == 1 and source:
        at = rng.randrange(len(source))
        return f"{name}~byte", source[:at] + bytes([rng.randrange(256)]) + source[at + 1:]
    if kind == 2:
        del lines[rng.randrange(len(lines))]
        return f"{name}~dropped", b"\n".join(lines)
    if kind == 3:
        at = rng.randrange(len(lines))
        lines.insert(at, lines[at])
        return f"{name}~doubled", b"\n".join(lines)
    at = rng.randrange(len(source) + 1)
    return f"{name}~token", source[:at] + b" " + rng.choice(TOKENS) + b" " + source[at:]


def run(compiler, directory, source):
    (directory / "PROG.VLD").write_bytes(source)
    asm = directory / "PROG.ASM"
    if asm.exists():
        asm.unlink()
    done = subprocess.run([compiler, "prog"], cwd=directory, capture_output=True, timeout=60)
    return done.returncode, done.stdout, asm.read_bytes() if asm.exists() else None


def compare(job):
    old, new, name, source = job
    with tempfile.TemporaryDirectory() as scratch:
        old_dir, new_dir = Path(scratch, "old"), Path(scratch, "new")
        old_dir.mkdir()
        new_dir.mkdir()
        before, after = run(old, old_dir, source), run(new, new_dir, source)
    if before == after:
        return None
    parts = [part for part, a, b in zip(("status", "console", ".ASM"), before, after) if a != b]
    return f"{name}: {', '.join(parts)} differ"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--seeds", type=int, default=200, help="random programs of the property generator")
    parser.add_argument("--damage", type=int, default=2, help="damaged copies of each source")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    rng = random.Random(25)
    sources = list(given_sources()) + list(generated_sources(args.seeds))
    sources += [damaged(name, source, rng) for name, source in sources for _ in range(args.damage)]
    old, new = os.path.abspath(args.old), os.path.abspath(args.new)
    with ProcessPoolExecutor(args.jobs) as pool:
        differences = [d for d in pool.map(compare, [(old, new, n, s) for n, s in sources], chunksize=16) if d]
    for difference in differences:
        print(difference)
    print(f"{len(sources)} sources, {len(differences)} differ")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
