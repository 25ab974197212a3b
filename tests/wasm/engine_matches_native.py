#!/usr/bin/env python3
"""The playground's WebAssembly engine, driven in node through engine.js,
against this build's native tools on the same inputs:

  programs   examples compiled, assembled and run: the .ASM text equals the
             native veldrin's bytes (decoded, LF line ends), the .COM the
             native vasm's, the output and status the expected ones
             (examples/NAME.out) and the instruction count native dosrun's
  errors     sources with a compilation error: the console and its
             explanation equal what veldrin-build shows on a terminal
             (tools/console's reading), the message is the console's last
             line, and the line is the one the explanation names
  runs       .COM programs run by the engine and by native dosrun with the
             same command tail, standard input, files and instruction limit:
             status, kind, count, message (dosrun's words), output bytes,
             standard error and files written; among them a runaway loop stopping at the limit,
             a long straight-line block, and lzbench writing its file (and
             not finding its input in the next run)
  sandbox    a table of DOS names (ways above the run's directory, names DOS
             refuses, devices, 8.3 names) opened and created by a program
             (nasm source) in the engine and in native dosrun: each answer
             the expected one, and a program filling the disk stopped by the
             engine's quota with the short count, then "disk full"
  profile    sources run with the profile on: the profile (by line and by
             function, recursion among them) equals veldrin-run
             --profile-out's, and the run's answer the plain run's; a run
             stopped at the limit has its profile too; a source that does
             not build runs nothing
  state      a compilation after a failed one gives what it gave before;
             the core runs its ops by one switch, with no tail calls
  nimbench   (with --nimbench) the whole nimbench search, against the output
             of the native nimbench program

Exits with 77 (skipped) when node or the built engine is missing. Prints one
line per difference; exits with 1 when there is any.

usage: engine_matches_native.py --engine veldrin_engine.js --build BUILD_DIR
                                --source SOURCE_DIR --nasm NASM [--nimbench]
"""

import argparse
import base64
import json
import os
import pathlib
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from toolchain import run  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent


class Engine:
    """engine_driver.mjs in one node process, a request per call."""

    def __init__(self, engine_js, environment=None):
        self.child = subprocess.Popen(["node", str(HERE / "engine_driver.mjs"), str(engine_js),
                                       json.dumps(environment or {})],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def call(self, name, *args):
        self.child.stdin.write(json.dumps({"call": name, "args": list(args)}) + "\n")
        self.child.stdin.flush()
        line = self.child.stdout.readline()
        if not line:
            raise RuntimeError(f"the engine ended during {name}")
        return json.loads(line)

    def compile(self, source, name):
        """`source`'s bytes as the page's text: the page compiles its UTF-8."""
        return self.compile_text(source.decode("utf-8"), name)

    def compile_text(self, text, name):
        return self.call("compile", text, name)

    def run(self, com, tail="", stdin=b"", files=None, limit=0):
        encoded = {name: b64(data) for name, data in (files or {}).items()}
        answer = self.call("run", b64(com), {"tail": tail, "stdin": b64(stdin), "files": encoded, "limit": limit})
        answer["outputBytes"] = base64.b64decode(answer["outputBytes"])
        answer["files"] = {name: base64.b64decode(data) for name, data in answer["files"].items()}
        return answer

    def run_profiled(self, source, tail="", stdin=b""):
        answer = self.call("runProfiled", source.decode("utf-8"), {"tail": tail, "stdin": b64(stdin)})
        answer["outputBytes"] = base64.b64decode(answer["outputBytes"])
        return answer

    def close(self):
        self.child.stdin.close()
        self.child.wait()


def b64(data):
    return base64.b64encode(data).decode("ascii")


class Native:
    def __init__(self, build):
        self.veldrin = build / "compiler" / "veldrin"
        self.vasm = build / "tools" / "vasm"
        self.dosrun = build / "tools" / "dosrun"
        self.veldrin_build = build / "tools" / "veldrin-build"
        self.veldrin_run = build / "tools" / "veldrin-run"
        self.nimbench = build / "bench" / "nim" / "nimbench"

    def compile(self, source, name):
        """The .ASM bytes and the .COM bytes of `source` compiled as NAME.VLD."""
        with tempfile.TemporaryDirectory(prefix="wasm-test-") as work:
            work = pathlib.Path(work)
            (work / f"{name}.VLD").write_bytes(source)
            done = run([self.veldrin, name], cwd=work)
            if done.status != 0:
                raise RuntimeError(f"native veldrin failed on {name}: {done.stdout!r}")
            asm = (work / f"{name}.ASM").read_bytes()
            return asm, self.assemble(asm)

    def assemble(self, asm):
        with tempfile.TemporaryDirectory(prefix="wasm-test-") as work:
            work = pathlib.Path(work)
            (work / "PROG.ASM").write_bytes(asm)
            done = run([self.vasm, "PROG.ASM", "PROG.COM"], cwd=work)
            if done.status != 0:
                raise RuntimeError(f"native vasm failed: {done.stderr!r}")
            return (work / "PROG.COM").read_bytes()

    def run(self, com, tail="", stdin=b"", files=None, limit=0, disk_limit="32M"):
        """dosrun's answer in the engine's terms: status, kind, count, message, output, files written."""
        with tempfile.TemporaryDirectory(prefix="wasm-test-") as scratch:
            scratch = pathlib.Path(scratch)
            (scratch / "PROG.COM").write_bytes(com)
            work = scratch / "run"
            work.mkdir()
            for name, data in (files or {}).items():
                (work / name).write_bytes(data)
            options = ["--count", "--time-limit", "0", "--disk-limit", disk_limit] + (["--limit", str(limit)] if limit else [])
            done = run([self.dosrun, *options, str(scratch / "PROG.COM"), *tail.split()], cwd=work, input=stdin,
                       timeout=600)
            # Standard error: the program's own, then dosrun's message (when
            # the run did not exit) and the count, a line each.
            lines = done.stderr.split(b"\n")[:-1]
            count = int(lines.pop().decode().removeprefix("instructions: "))
            at_end = lines and lines[-1].startswith(b"dosrun: ")
            message = lines.pop().decode().removeprefix("dosrun: ") if at_end else ""
            errors = b"".join(line + b"\n" for line in lines)
            written = {p.name: p.read_bytes() for p in work.iterdir()
                       if (files or {}).get(p.name) != p.read_bytes()}
            kind = "exited" if not message else "limit" if done.status == 124 else "stopped"
            return {"status": done.status, "kind": kind, "instructions": count, "message": message,
                    "outputBytes": done.stdout, "errors": errors.decode("cp866"), "files": written}

    def profile(self, source, tail=""):
        """veldrin-run --profile-out's profile of PROG.VLD, parsed, and the output."""
        with tempfile.TemporaryDirectory(prefix="wasm-test-") as work:
            work = pathlib.Path(work)
            (work / "PROG.VLD").write_bytes(source)
            done = run([self.veldrin_run, "--profile-out", "profile.json", "PROG.VLD", *tail.split()], cwd=work)
            return json.loads((work / "profile.json").read_text()), done.stdout

    def build_errors(self, source, name):
        """What veldrin-build writes to standard error for NAME.VLD (its own
        messages: a refused line and the source line it came from)."""
        with tempfile.TemporaryDirectory(prefix="wasm-test-") as work:
            (pathlib.Path(work) / name).write_bytes(source)
            done = run([str(self.veldrin_build), name], cwd=work)
        return done.stderr.decode("cp866")

    def readable_console(self, source, name):
        """What veldrin-build shows on a terminal for NAME.VLD: the console
        decoded and explained by tools/console, each line as left on the screen."""
        with tempfile.TemporaryDirectory(prefix="wasm-test-") as work:
            (pathlib.Path(work) / name).write_bytes(source)
            shown = on_terminal([str(self.veldrin_build), name], work)
        return as_shown(shown.decode("utf-8"))


# Written to the terminal by the test once the program has ended: it comes
# out behind everything the program wrote, so reading up to it loses nothing
# however the system hands over the last output of a closed terminal.
END_OF_OUTPUT = b"\x00end of output\x00"


def on_terminal(command, cwd, timeout=60):
    """Everything `command` writes to a raw pseudo-terminal that is its standard streams."""
    main, child = pty.openpty()
    tty.setraw(child)
    process = subprocess.Popen(command, cwd=cwd, stdin=child, stdout=child, stderr=child, start_new_session=True)
    deadline, shown, marked = time.monotonic() + timeout, b"", False
    try:
        while not shown.endswith(END_OF_OUTPUT):
            if time.monotonic() > deadline:
                raise subprocess.TimeoutExpired(command, timeout)
            if select.select([main], [], [], 0.05)[0]:
                shown += os.read(main, 65536)
            elif not marked and process.poll() is not None:
                os.write(child, END_OF_OUTPUT)
                marked = True
    finally:
        process.kill()
        process.wait()
        os.close(child)
        os.close(main)
    return shown[:-len(END_OF_OUTPUT)]


def as_shown(text):
    """Each line of `text` as a terminal leaves it after carriage returns."""
    return "\n".join(line.rpartition("\r")[2] for line in text.split("\n"))


def asm_text(asm_bytes):
    """The .ASM as the page shows it: UTF-8 when its bytes are, else CP866."""
    try:
        text = asm_bytes.decode("utf-8")
    except UnicodeDecodeError:
        text = asm_bytes.decode("cp866")
    return text.replace("\r\n", "\n")


def check(failures, case, what, got, expected):
    if got != expected:
        failures.append(f"{case}: {what}: engine {shorten(got)}, native {shorten(expected)}")


def shorten(value):
    text = repr(value)
    return text if len(text) < 300 else text[:300] + "..."


# hello with a text of two-byte, three-byte and one-byte UTF-8 characters:
# the page's text gives the bytes a UTF-8 file gives the command line.
NON_ASCII = "Привет, é 日!".encode()


def program_cases(source_dir):
    examples = source_dir / "examples"
    cases = [(name, (examples / f"{name}.vld").read_bytes(), (examples / f"{name}.out").read_bytes())
             for name in ("hello", "structures")]
    hello, hello_out = cases[0][1], cases[0][2]
    cases.append(("utf8", hello.replace(b"Hello, world!", NON_ASCII), hello_out.replace(b"Hello, world!", NON_ASCII)))
    return cases


def check_programs(engine, native, source_dir, failures):
    for name, source, expected_output in program_cases(source_dir):
        upper = name.upper()
        native_asm, native_com = native.compile(source, upper)
        compiled = engine.compile(source, f"{upper}.VLD")
        check(failures, name, "compile status", compiled["status"], 0)
        check(failures, name, ".ASM", compiled["asm"], asm_text(native_asm))
        assembled = engine.call("assemble", {"base64": compiled["asmBytes"]})
        check(failures, name, "assembled", (assembled["ok"], assembled["error"]), (True, ""))
        check(failures, name, ".ASM bytes", base64.b64decode(compiled["asmBytes"]), native_asm)
        # The line map: a source line for each .ASM line, none past the source.
        map_lines = compiled["sourceLines"]
        map_lines = [map_lines[str(i)] for i in range(len(map_lines))] if isinstance(map_lines, dict) else map_lines
        check(failures, name, "line map length", len(map_lines), native_asm.count(b"\n"))
        check(failures, name, "line map in the source", all(1 <= n <= source.count(b"\n") for n in map_lines), True)
        check(failures, name, ".COM", base64.b64decode(assembled["com"]), native_com)
        ran = engine.run(native_com)
        check(failures, name, "output", ran["outputBytes"], expected_output)
        check(failures, name, "output text", ran["output"], expected_output.decode("cp866"))
        check(failures, name, "status and kind", (ran["status"], ran["kind"]), (0, "exited"))
        check(failures, name, "instructions", ran["instructions"], native.run(native_com)["instructions"])


ERROR_SOURCES = [
    ("a missing identifier", b"begin\n  x = 1;\nend\n", 2),
    ("the end of the data behind the last line", b"begin\n  byte b = 1;\n", 3),
    ("an error past line 65535", b"begin\n" + b"\n" * 69998 + b"  x = 1;\nend\n", 70000),
]


def check_unkept_character(engine, failures):
    """Half of a surrogate pair has no UTF-8: the source is not compiled, and
    the character is named, not replaced."""
    case = "a lone surrogate"
    compiled = engine.compile_text("begin\n  char @s = \"a\ud800\";\nend\n", "PROG.VLD")
    check(failures, case, "status and .ASM", (compiled["status"], compiled["asm"]), (2, ""))
    check(failures, case, "line", compiled["line"], 2)
    check(failures, case, "message", compiled["message"]["text"],
          "PROG.VLD(2): the character in column 15 cannot be written as UTF-8")


def check_errors(engine, native, failures):
    for case, source, line in ERROR_SOURCES:
        compiled = engine.compile(source, "OOPS.VLD")
        shown = native.readable_console(source, "OOPS.VLD")
        check(failures, case, "status", compiled["status"], 2)
        check(failures, case, "console and explanation", compiled["console"] + compiled["explanation"], shown)
        message = compiled["message"] or {}
        check(failures, case, "message", message.get("text"), compiled["console"].rstrip("\n").split("\n")[-1])
        check(failures, case, "meaning", message.get("meaning"), compiled["explanation"].split("\n")[0])
        check(failures, case, "line", compiled["line"], line)
        check(failures, case, "line named", f"OOPS.VLD:{line}:" in compiled["explanation"], True)


# An asm line the assembler refuses (the operand's size is unknown), below
# one that is commented out.
REFUSED_ASM = b"begin\n  // asm mov     DS:[0],1\n  asm mov     DS:[0],1\nend\n"


def check_refusal(engine, native, failures):
    """A refused asm line named as veldrin-build names it: the refusal for
    the .ASM line, then the source line of its asm statement."""
    case = "a refused asm line"
    compiled = engine.compile(REFUSED_ASM, "PROG.VLD")
    assembled = engine.call("assemble", compiled["asm"], REFUSED_ASM.decode("cp866"))
    check(failures, case, "assembled", assembled["ok"], False)
    check(failures, case, "source line", assembled["sourceLine"], 3)
    check(failures, case, "refusal and source line", assembled["error"] + "\n" + assembled["explanation"] + "\n",
          native.build_errors(REFUSED_ASM, "PROG.VLD"))
    without_source = engine.call("assemble", compiled["asm"])
    check(failures, case, "without the source", (without_source["sourceLine"], without_source["explanation"]),
          (0, ""))


def dialect_program(lines):
    head = ["        code    segment", "        assume  CS:code", "        org     100H"]
    return "\n".join(head + lines + ["        code    ends", "        end     @00001", ""])


# Reads standard input into DS:1000H and writes it back, then the command
# tail; exits with 7.
ECHO = dialect_program([
    "@00001: mov     AH,3FH", "        mov     BX,0", "        mov     CX,200", "        mov     DX,4096",
    "        int     21H", "        mov     CX,AX", "        mov     AH,40H", "        mov     BX,1",
    "        mov     DX,4096", "        int     21H", "        mov     CL,DS:[128]", "        mov     CH,0",
    "        mov     AH,40H", "        mov     BX,1", "        mov     DX,129", "        int     21H",
    "        mov     AX,4C07H", "        int     21H",
])
# 30,000 one-byte instructions in a row, then an exit with AL = 30,000 mod 256.
STRAIGHT_LINE = dialect_program(["@00001: inc     AX"] + ["        inc     AX"] * 29999 +
                                ["        mov     AH,4CH", "        int     21H"])
RUNAWAY = b"begin\n  byte i = 0;\n  while i < 10 do\n  end\nend\n"


def check_runs(engine, native, source_dir, failures):
    lz_input = (source_dir / "README.md").read_bytes()[:3000]
    lzbench = native.compile((source_dir / "bench" / "lz" / "lzbench.vld").read_bytes(), "LZBENCH")[1]
    cases = [
        ("echo", native.assemble(ECHO.encode()), {"tail": "one  two", "stdin": "привет\r\nà\x00\xff".encode("utf-8")}),
        ("long straight-line block", native.assemble(STRAIGHT_LINE.encode()), {}),
        ("runaway loop", native.compile(RUNAWAY, "RUNAWAY")[1], {"limit": 250000}),
        ("lzbench writes its file", lzbench, {"files": {"VELDRIN.TMP": lz_input}}),
        # Each run starts in an empty directory: the last run's files are gone.
        ("lzbench without its input, after a run with it", lzbench, {}),
    ]
    ran = {}
    for case, com, options in cases:
        ran[case], expected = engine.run(com, **options), native.run(com, **options)
        for field in ("status", "kind", "instructions", "message", "outputBytes", "errors", "files"):
            check(failures, case, field, ran[case][field], expected[field])
    # What the cases are there for, beyond agreeing with dosrun.
    runaway = ran["runaway loop"]
    check(failures, "runaway loop", "stop", (runaway["kind"], runaway["status"], runaway["instructions"]),
          ("limit", 124, 250000))
    check(failures, "long straight-line block", "status", ran["long straight-line block"]["status"], 30000 % 256)
    check(failures, "lzbench writes its file", "files", sorted(ran["lzbench writes its file"]["files"]),
          ["VELDRIN.007"])


# The head of the tools tests' DOS programs, in nasm source: `report` writes
# the carry flag as 0 or 1, a blank, AX in hex and a blank.
NASM_HEAD = (HERE.parent / "tools" / "dos_test_prelude.nasm").read_text()

SANDBOX_FILES = {"REAL.TXT": b"real", "mixed.Txt": b"mixed", "VERYLONG.TEX": b"long"}
# Each call and DOS's answer: carry and error, or carry clear and handle 5
# (the program closes it again).
SANDBOX_CALLS = [
    ("..\\..\\..\\etc\\passwd", "open", "1 0003"),
    ("/etc/passwd", "open", "1 0003"),
    ("\\ETC\\PASSWD", "open", "1 0003"),
    ("/proc/self/environ", "open", "1 0003"),
    ("..\\RUN\\REAL.TXT", "open", "1 0003"),
    ("..\\EVIL.TXT", "create", "1 0003"),
    ("C:\\.\\real.txt", "open", "0 0005"),
    ("MIXED.TXT", "open", "0 0005"),
    ("verylongname.text", "open", "0 0005"),
    (".", "open", "1 0005"),
    ("a*b?.txt", "create", "1 0003"),
    ("x:y.txt", "create", "1 0003"),
    ("CON", "open", "0 0005"),
    ("nul.txt", "create", "0 0005"),
    ("PRN", "open", "0 0005"),
    ("AUX", "create", "0 0005"),
    ("longfilename.text", "create", "0 0005"),
]

# Creates F, writes 61,440-byte blocks into it until a write fails, writing
# the answer of each write that is not whole; then empties F again.
FILL_DISK = NASM_HEAD + """        mov dx, name
        xor cx, cx
        mov ah, 0x3C
        int 0x21
        mov bx, ax
again:  mov dx, 0x1000
        mov cx, 0xF000
        mov ah, 0x40
        int 0x21
        jc full
        cmp ax, cx
        je again
        clc                     ; the write's carry, clear here, not the comparison's
        call report
        jmp again
full:   call report
        mov ah, 0x3E
        int 0x21
        mov dx, name
        xor cx, cx
        mov ah, 0x3C
        int 0x21
        mov ax, 0x4C00
        int 0x21
name:   db 'F', 0
"""


def calls_program(calls):
    code, data = [], []
    for i, (name, call, _) in enumerate(calls):
        setup = "mov ax, 0x3D00" if call == "open" else "mov ah, 0x3C\n        xor cx, cx"
        code.append(f"""        mov dx, name{i}
        {setup}
        int 0x21
        pushf
        call report
        popf
        jc after{i}
        mov bx, ax
        mov ah, 0x3E
        int 0x21
after{i}:""")
        data.append(f"name{i}: db '{name}', 0")
    return NASM_HEAD + "\n".join(code + ["        mov ax, 0x4C00", "        int 0x21"] + data) + "\n"


def nasm_binary(nasm, source):
    with tempfile.TemporaryDirectory(prefix="wasm-test-") as work:
        work = pathlib.Path(work)
        (work / "prog.asm").write_text(source)
        done = run([nasm, "-f", "bin", "-o", str(work / "prog.com"), str(work / "prog.asm")])
        if done.status != 0:
            raise RuntimeError(f"nasm failed: {done.stderr!r}")
        return (work / "prog.com").read_bytes()


def check_sandbox(engine, native, nasm, failures):
    """The run's directory is the program's whole drive, in the engine as in
    dosrun, and the engine's quota stops a program filling it."""
    com = nasm_binary(nasm, calls_program(SANDBOX_CALLS))
    expected = "".join(answer + " " for _, _, answer in SANDBOX_CALLS)
    for side, runner in (("engine", engine), ("native", native)):
        ran = runner.run(com, files=SANDBOX_FILES)
        got = ran["outputBytes"].decode("latin-1").split(" ")
        for (name, call, answer), answered in zip(SANDBOX_CALLS, [" ".join(got[i:i + 2]) for i in range(0, len(got) - 1, 2)]):
            check(failures, f"sandbox ({side})", f"{call} {name}", answered, answer)
        check(failures, f"sandbox ({side})", "answers", ran["outputBytes"].decode("latin-1"), expected)
        check(failures, f"sandbox ({side})", "files made", ran["files"], {"LONGFILE.TEX": b""})
    fill = nasm_binary(nasm, FILL_DISK)
    # 16 MB = 273 blocks of 61,440 bytes and 4,096 bytes more.
    filled = engine.run(fill)
    check(failures, "filling the disk", "answers", filled["outputBytes"], b"0 1000 1 0027 ")
    check(failures, "filling the disk", "disk full, of 16 MB", (filled["diskFull"], filled["diskLimit"]), (True, 16 << 20))
    check(failures, "filling the disk", "as native dosrun with the same quota",
          {k: filled[k] for k in ("status", "instructions", "outputBytes", "files")},
          {k: v for k, v in native.run(fill, disk_limit="16M").items() if k in ("status", "instructions", "outputBytes", "files")})


def check_profiles(engine, native, source_dir, failures):
    """The profile of a run in the engine is veldrin-run's, and profiling
    changes nothing of the run."""
    examples = source_dir / "examples"
    for name in ("recursion", "sort"):
        source = (examples / f"{name}.vld").read_bytes()
        profiled = engine.run_profiled(source)
        expected, output = native.profile(source)
        check(failures, f"{name} profiled", "profile", profiled["profile"], expected)
        check(failures, f"{name} profiled", "output", profiled["outputBytes"], output)
        compiled = engine.compile(source, "PROG.VLD")
        com = base64.b64decode(engine.call("assemble", {"base64": compiled["asmBytes"]})["com"])
        plain = engine.run(com)
        # The profile keeps every block interpreted: only the translations differ.
        check(failures, f"{name} profiled", "answer as a plain run's",
              {k: profiled[k] for k in plain if k != "translations"},
              {k: v for k, v in plain.items() if k != "translations"})
    # A run stopped at the limit still has its profile, of every instruction run.
    limited = engine.call("runProfiled", RUNAWAY.decode(), {"limit": 100000})
    check(failures, "a profiled run stopped at the limit", "kind and total",
          (limited["kind"], limited["instructions"], (limited["profile"] or {}).get("instructions")), ("limit", 100000, 100000))
    check(failures, "a profiled run stopped at the limit", "the loop's lines",
          sorted(entry["line"] for entry in limited["profile"]["lines"] if entry["instructions"] > 1000), [3, 4])
    failed = engine.run_profiled(b"begin\n  x = 1;\nend\n")
    check(failures, "a profiled run of a source with an error", "answer",
          (failed["status"], failed["instructions"], failed["profile"]), (125, 0, None))


def check_fresh_state(engine, source_dir, failures):
    """A compilation after another that failed gives what the first gave."""
    source = (source_dir / "examples" / "hello.vld").read_bytes()
    first = engine.compile(source, "HELLO.VLD")
    engine.compile(ERROR_SOURCES[0][1], "HELLO.VLD")
    check(failures, "hello compiled again after an error", "result", engine.compile(source, "HELLO.VLD"), first)


def check_switched_dispatch(engine_js, failures):
    """The core goes from op to op by one switch (its switched dispatch): the
    module has a br_table of some 340 targets, one per handler, where the
    rest of the module's are far smaller, and no tail calls, which not every
    browser has. wasm-dis comes with emscripten."""
    if not shutil.which("wasm-dis"):
        return
    text = subprocess.run(["wasm-dis", str(engine_js.with_suffix(".wasm"))], capture_output=True, text=True).stdout
    widest = max((sum(word.startswith("$") for word in line.split()) for line in text.split("\n")
                  if "(br_table" in line), default=0)
    check(failures, "the engine's code", "a switch of 300 cases or more", widest >= 300, True)
    check(failures, "the engine's code", "tail calls", text.count("return_call"), 0)


def check_nimbench(engine, native, source_dir, failures):
    com = native.compile((source_dir / "bench" / "nim" / "nimbench.vld").read_bytes(), "NIMBENCH")[1]
    expected = run([native.nimbench]).stdout
    ran = engine.run(com)
    check(failures, "nimbench", "output and status", (ran["outputBytes"], ran["status"]), (expected, 0))


def engine_arguments(parser):
    """The engine tests' command line (--engine, --build, --source, --nasm and
    `parser`'s own); None, having said why, when node or the engine is missing."""
    parser.add_argument("--engine", type=pathlib.Path, required=True)
    parser.add_argument("--build", type=lambda p: pathlib.Path(p).resolve(), required=True)
    parser.add_argument("--source", type=pathlib.Path, required=True)
    parser.add_argument("--nasm", default="nasm")
    args = parser.parse_args()
    if not shutil.which("node") or not args.engine.exists() or not args.engine.with_suffix(".wasm").exists():
        print(f"node or the engine ({args.engine}) is missing: install emscripten (scripts/deps.sh) and build")
        return None
    return args


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nimbench", action="store_true")
    args = engine_arguments(parser)
    if not args:
        return 77
    engine, native, failures = Engine(args.engine), Native(args.build), []
    try:
        if args.nimbench:
            check_nimbench(engine, native, args.source, failures)
        else:
            check_programs(engine, native, args.source, failures)
            check_errors(engine, native, failures)
            check_unkept_character(engine, failures)
            check_refusal(engine, native, failures)
            check_runs(engine, native, args.source, failures)
            check_sandbox(engine, native, args.nasm, failures)
            check_profiles(engine, native, args.source, failures)
            check_fresh_state(engine, args.source, failures)
            check_switched_dispatch(args.engine, failures)
    finally:
        engine.close()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
