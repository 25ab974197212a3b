#!/usr/bin/env python3
"""Checks docs/messages.md against the compiler's message table.

The document has one entry per message: a "### " heading with the text as
printed in a code span, a table row `IDENTIFIER` | English | exit status,
and one block that produces the message:
  veldrin error   a complete source, compiled as PROG.VLD
  sh error        a shell script run in an empty directory, veldrin on PATH
  python error    Python that sets `source`, compiled as PROG.VLD
Every row of the table must have exactly one entry, whose heading and
English are the row's; the block must end with the stated exit status and
print the text, decoded from CP866, as a whole line (a fatal error: as the
last line, after a line end; a text without its own line end, as the end of
the output behind a name). Russian quoted in the documents given with
--quoted must be taken from message texts, letter for letter.

usage: check_messages.py MESSAGES.md --table PROGRAM --veldrin PATH [--quoted DOC.md...]
"""

import argparse
import concurrent.futures
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from markdown_blocks import fenced_blocks  # noqa: E402
from toolchain import compile_source, console_text, message_table, run_shell  # noqa: E402

ROW = re.compile(r"^\| `([A-Z_0-9]+)` \| (.*) \| (\d+) \|$", re.M)
# A run of Russian words, with the Latin p that several messages use.
RUSSIAN = re.compile(r"[А-Яа-яЁёPp][А-Яа-яЁёA-Za-z ,:=/]*[А-Яа-яЁёp]")


def read_entries(document):
    entries = []
    for section in re.split(r"^### ", document, flags=re.M)[1:]:
        heading = section.split("\n", 1)[0].strip()
        row = ROW.search(section)
        blocks = [b for b in fenced_blocks(section) if b.info[1:2] == ["error"]]
        entries.append((heading, row, blocks))
    return entries


def printed_as_documented(text, status, output):
    if not text.endswith("\n"):
        return re.search(r"(^|\n)[A-Za-z_][A-Za-z_0-9]*" + re.escape(text) + r"$", output) is not None
    if status == 2:
        return output.endswith("\n" + text)
    return ("\n" + output).find("\n" + text) >= 0


def produce(block, veldrin):
    """The exit status and the console of the block's run."""
    kind = block.info[0]
    if kind == "veldrin":
        compiled = compile_source(veldrin, block.text)
    elif kind == "sh":
        shell = run_shell(veldrin, block.text)
        return shell.status, shell.stdout
    elif kind == "python":
        namespace = {}
        exec(block.text, namespace)
        compiled = compile_source(veldrin, namespace["source"])
    else:
        raise ValueError(f"unknown block kind {block.info}")
    return compiled.status, compiled.console


def check_entry(entry, rows, veldrin):
    heading, row, blocks = entry
    if row is None:
        return None, f"entry '{heading}' has no identifier row"
    name, english, status = row.group(1), row.group(2), int(row.group(3))
    if name not in rows:
        return name, f"{name}: not in the message table"
    text, table_english = rows[name].text, rows[name].english
    problems = []
    shown = heading.strip("`")
    if not (shown == text.rstrip("\n") or (not text.endswith("\n") and shown.endswith(text))):
        problems.append(f"heading {shown!r} is not the text {text!r}")
    if english != table_english:
        problems.append(f"English {english!r} is not the table's {table_english!r}")
    if len(blocks) != 1:
        problems.append(f"{len(blocks)} error blocks, expected one")
    else:
        produced_status, console = produce(blocks[0], veldrin)
        output = console_text(console)
        if produced_status != status or not printed_as_documented(text, status, output):
            problems.append(f"its {blocks[0].info[0]} block gave status {produced_status} and "
                            f"printed {output[-200:]!r}")
    return name, "; ".join(f"{name}: {p}" for p in problems) or None


def misquoted(path, texts):
    with open(path, encoding="utf-8") as f:
        document = f.read()
    phrases = [m.group(0) for m in RUSSIAN.finditer(document) if re.search("[А-Яа-я]", m.group(0))]
    return [f"{path}: {phrase!r} is in no message" for phrase in phrases
            if not any(phrase in text for text in texts)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("document")
    parser.add_argument("--table", required=True)
    parser.add_argument("--veldrin", required=True)
    parser.add_argument("--quoted", nargs="*", default=[])
    args = parser.parse_args()
    rows = message_table(args.table)
    with open(args.document, encoding="utf-8") as f:
        entries = read_entries(f.read())
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda e: check_entry(e, rows, args.veldrin), entries))
    failures = [problem for _, problem in results if problem]
    documented = [name for name, _ in results if name]
    failures += [f"{name}: documented {documented.count(name)} times"
                 for name in sorted(set(documented)) if documented.count(name) > 1]
    failures += [f"{name}: not documented" for name in rows if name not in documented]
    for path in args.quoted:
        failures += misquoted(path, [row.text for row in rows.values()])
    for failure in failures:
        print(failure)
    print(f"{args.document}: {len(rows)} messages in the table, {len(entries)} entries, "
          f"{len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
