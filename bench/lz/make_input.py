#!/usr/bin/env python3
"""Writes the benchmark input of lzbench: SIZE bytes (default 300 KB) of mixed
text and binary data, the same bytes on every run and every machine.

The data is a sequence of sections drawn by a fixed pseudo-random generator:
prose made of a small vocabulary (many short and long repeats), source-like
lines, tables of little-endian records with slowly changing fields, runs of
one byte, and stretches of noise.

Usage: make_input.py OUT [SIZE]
"""
import sys

WORDS = (
    "the of and to in is that for it as was with be by on not he this are or "
    "his from at which but have an they you were her she there one all we can "
    "window buffer stream literal copy distance length search block slide bit "
    "byte heap stone move side solve compress output input file position"
).split()


class Generator:
    """xorshift64*: fixed across versions and platforms."""

    def __init__(self, seed):
        self.state = seed or 1

    def next(self):
        x = self.state
        x ^= (x >> 12)
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= (x >> 27)
        self.state = x
        return ((x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF) >> 32

    def below(self, n):
        return self.next() % n


def prose(gen, size):
    out = bytearray()
    while len(out) < size:
        sentence = [WORDS[gen.below(len(WORDS))] for _ in range(4 + gen.below(12))]
        text = " ".join(sentence)
        out += (text[0].upper() + text[1:] + ". ").encode()
        if gen.below(6) == 0:
            out += b"\r\n"
    return out[:size]


def source(gen, size):
    out = bytearray()
    depth = 0
    while len(out) < size:
        name = WORDS[gen.below(len(WORDS))]
        kind = gen.below(4)
        if kind == 0:
            line = "if (%s_%d > %d) {" % (name, gen.below(10), gen.below(1000))
            depth += 1
        elif kind == 1 and depth > 0:
            depth -= 1
            line = "}"
        else:
            line = "%s[%d] = %s + %d;" % (name, gen.below(64), WORDS[gen.below(len(WORDS))], gen.below(256))
        out += ("    " * depth + line + "\n").encode()
    return out[:size]


def records(gen, size):
    out = bytearray()
    key = gen.below(1000)
    while len(out) < size:
        key += 1 + gen.below(3)
        flags = gen.below(4)
        value = gen.below(1 << 16)
        out += key.to_bytes(4, "little") + bytes([flags, 0, 0, 0]) + value.to_bytes(4, "little")
    return out[:size]


def run(gen, size):
    return bytes([gen.below(256) if gen.below(2) else 0]) * size


def noise(gen, size):
    return bytes(gen.below(256) for _ in range(size))


SECTIONS = ((prose, 40), (source, 20), (records, 20), (run, 5), (noise, 15))


def make(size, seed=20261224):
    gen = Generator(seed)
    total = sum(weight for _, weight in SECTIONS)
    out = bytearray()
    while len(out) < size:
        pick = gen.below(total)
        for make_section, weight in SECTIONS:
            if pick < weight:
                break
            pick -= weight
        length = 64 + gen.below(4096) if make_section is not run else 8 + gen.below(300)
        out += make_section(gen, length)
    return bytes(out[:size])


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 300 * 1024
    with open(sys.argv[1], "wb") as f:
        f.write(make(size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
