"""Compiling and running Veldrin sources from the Python tests.

    run(command, ...)              a program with input, captured output and
                                   error, a time limit and its peak memory
    compile_source(veldrin, src)   veldrin on a source in a scratch directory
    run_shell(veldrin, script)     a shell script, veldrin on the PATH
    run_program(run_tool, path)    the compile-and-run tool on a source file
    run_source(run_tool, src)      the same on a source given as text
    Toolchain(veldrin=..., ...)    veldrin, vasm2nasm, nasm and dosrun, given
    Toolchain.of_build(dir, n)     by path or as those of a build tree, one
                                   step at a time or all of them (Outcome)
    message_table(program)         the compiler's messages, as printed by the
                                   veldrin_message_table program of the build

A source is bytes, a str (encoded as CP866) or a function that writes it to
an open binary file. The compiler's console is CP866, decoded by
console_text.
"""
import os
import pathlib
import resource
import selectors
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass


@dataclass
class Result:
    status: int
    stdout: bytes
    stderr: bytes = b""
    peak_rss_kb: int = 0


def console_text(data):
    return data.decode("cp866")


def run(command, cwd=None, input=b"", env=None, timeout=120, preexec_fn=None):
    """Runs `command` in its own session; both outputs come through pipes
    (so that a file-size limit set by preexec_fn touches only the files the
    program writes). At the time limit the whole session is killed and
    subprocess.TimeoutExpired raised."""
    deadline = time.monotonic() + timeout
    child = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, preexec_fn=preexec_fn, start_new_session=True)
    try:
        out, err = exchange(child, input, deadline)
        wait_status, usage = wait_until(child.pid, deadline)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()
        raise subprocess.TimeoutExpired(command, timeout) from None
    child.returncode = os.waitstatus_to_exitcode(wait_status)
    return Result(child.returncode, out, err, usage.ru_maxrss)


def exchange(child, input, deadline):
    """Writes `input` to the child and reads both its outputs to their ends."""
    captured = {child.stdout: [], child.stderr: []}
    pending = memoryview(input)
    with selectors.DefaultSelector() as selector:
        for pipe in captured:
            selector.register(pipe, selectors.EVENT_READ)
        if pending:
            selector.register(child.stdin, selectors.EVENT_WRITE)
        else:
            child.stdin.close()
        while selector.get_map():
            left = deadline - time.monotonic()
            if left <= 0:
                raise subprocess.TimeoutExpired(child.args, 0)
            for key, _ in selector.select(left):
                if key.fileobj is child.stdin:
                    try:
                        pending = pending[os.write(child.stdin.fileno(), pending[:65536]):]
                    except BrokenPipeError:
                        pending = pending[:0]
                    if not pending:
                        selector.unregister(child.stdin)
                        child.stdin.close()
                    continue
                block = os.read(key.fileobj.fileno(), 65536)
                if block:
                    captured[key.fileobj].append(block)
                else:
                    selector.unregister(key.fileobj)
                    key.fileobj.close()
    return b"".join(captured[child.stdout]), b"".join(captured[child.stderr])


def wait_until(pid, deadline):
    """The wait status and resource use of `pid`, once it has ended."""
    pause = 0.0001
    while True:
        done, wait_status, usage = os.wait4(pid, os.WNOHANG)
        if done == pid:
            return wait_status, usage
        if time.monotonic() >= deadline:
            raise subprocess.TimeoutExpired(pid, 0)
        time.sleep(pause)
        pause = min(pause * 2, 0.01)


def write_source(path, source):
    if callable(source):
        with open(path, "wb") as out:
            source(out)
    else:
        pathlib.Path(path).write_bytes(source.encode("cp866") if isinstance(source, str) else source)


@dataclass
class Compiled:
    status: int
    console: bytes
    output: bytes  # NAME.ASM, or None when it was not written
    peak_rss_kb: int
    work: pathlib.Path  # the directory, or None when it is gone

    @property
    def message(self):
        """The console after the progress texts and their line end."""
        return self.console.partition(b"\n")[2].decode("cp866")


def compile_source(veldrin, source, work=None, name="PROG", file_size_limit=None, timeout=120):
    """Compiles `source` as NAME.VLD with the argument NAME, in `work` (kept)
    or in a scratch directory removed afterwards. A file-size limit applies
    to the compiler's writes."""
    if work is None:
        with tempfile.TemporaryDirectory(prefix="veldrin-test-") as scratch:
            compiled = compile_source(veldrin, source, pathlib.Path(scratch), name, file_size_limit, timeout)
            compiled.work = None
            return compiled
    work = pathlib.Path(work)
    write_source(work / f"{name}.VLD", source)

    def limit_file_size():
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

    done = run([os.path.abspath(veldrin), name], cwd=work, timeout=timeout,
               preexec_fn=limit_file_size if file_size_limit is not None else None)
    output_path = work / f"{name}.ASM"
    output = output_path.read_bytes() if output_path.exists() else None
    return Compiled(done.status, done.stdout, output, done.peak_rss_kb, work)


def run_shell(veldrin, script, timeout=60):
    """Runs a shell script in an empty directory with `veldrin` on the PATH."""
    with tempfile.TemporaryDirectory(prefix="veldrin-test-") as work:
        bin_dir = os.path.join(work, ".bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(veldrin), os.path.join(bin_dir, "veldrin"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        return run(["sh", "-c", script], cwd=work, env=env, timeout=timeout)


def run_program(run_tool, source_path, args=(), options=(), cwd=None, timeout=120, stdin=b""):
    """The compile-and-run tool on a source file, with the emulator's
    `options`, the program's `args` and its standard input: standard output
    is the program's, standard error the steps' messages."""
    return run([os.path.abspath(run_tool), *options, os.path.abspath(source_path), *args], cwd=cwd,
               input=stdin, timeout=timeout)


def run_source(run_tool, source, timeout=120, stdin=b"", args=()):
    """Runs `source` as PROG.VLD in a fresh folder, which is the program's."""
    with tempfile.TemporaryDirectory(prefix="veldrin-test-") as work:
        path = os.path.join(work, "PROG.VLD")
        write_source(path, source)
        return run_program(run_tool, path, args=args, cwd=work, timeout=timeout, stdin=stdin)


@dataclass
class Message:
    text: str
    english: str


def message_table(program):
    """The compiler's messages by identifier, each line end of a text as
    printed."""
    def unescape(text):
        return text.replace("\\n", "\n").replace("\\\\", "\\")
    listing = subprocess.run([str(program)], capture_output=True, check=True).stdout.decode("utf-8")
    rows = {}
    for line in listing.splitlines():
        name, text, english = line.split("\t")
        rows[name] = Message(unescape(text), unescape(english))
    return rows


class Outcome:
    def __init__(self, step, status, output=b"", detail=""):
        self.step, self.status, self.output, self.detail = step, status, output, detail

    @property
    def ran(self):
        return self.step == "run" and self.status == 0

    def describe(self):
        if self.ran:
            return "ran"
        return f"{self.step} failed with status {self.status}: {self.detail.strip()[:2000]}"


def compiler_message(console):
    """The line reached and the message, from the compiler's console text."""
    progress, _, message = console.rstrip("\n").rpartition("\n")
    if not progress:
        progress, message = message, ""
    line = progress.rsplit("(", 1)[-1].rstrip(")") if "(" in progress else "1"
    return f"at line {line}: {message.strip() or console.strip()}"


class Toolchain:
    """The programs that take a source to a run: each step gives an Outcome
    when it stops the way (a failure, or the run itself), None when the next
    step may follow. run() takes a source through every step under an
    instruction limit and says which step stopped, with what, or what the
    program printed."""

    def __init__(self, veldrin=None, vasm2nasm=None, dosrun=None, nasm="nasm", instruction_limit=None,
                 message_table=None):
        self.veldrin, self.vasm2nasm, self.dosrun = veldrin, vasm2nasm, dosrun
        self.nasm, self.instruction_limit, self.message_table = nasm, instruction_limit, message_table
        for tool in (veldrin, vasm2nasm, dosrun, message_table):
            if tool is not None and not os.access(tool, os.X_OK):
                raise FileNotFoundError(f"{tool} is not built")

    @classmethod
    def of_build(cls, build_dir, instruction_limit, nasm="nasm"):
        """The programs of the build tree `build_dir`."""
        build = pathlib.Path(build_dir).resolve()
        return cls(build / "compiler" / "veldrin", build / "tools" / "vasm2nasm", build / "tools" / "dosrun", nasm,
                   instruction_limit, build / "tests" / "support" / "veldrin_message_table")

    def messages(self):
        """The text of every message, by identifier."""
        return {name: row.text for name, row in message_table(self.message_table).items()}

    def run(self, source, keep_dir=None):
        with tempfile.TemporaryDirectory(prefix="veldrin-property-") as work:
            outcome = self.run_in(pathlib.Path(work), source)
            if keep_dir is not None:
                keep = pathlib.Path(keep_dir)
                keep.mkdir(parents=True, exist_ok=True)
                for item in pathlib.Path(work).iterdir():
                    (keep / item.name).write_bytes(item.read_bytes())
            return outcome

    def run_in(self, work, source, name="P"):
        """Compiles `source` (a str of single-byte characters) as NAME.VLD in
        `work` and takes it through every further step."""
        return self.compile(work, source.encode("latin-1"), name) or self.execute(work, name)

    def compile(self, work, source, name):
        compiled = compile_source(self.veldrin, source, work, name)
        if compiled.status == 0:
            return None
        return Outcome("veldrin", compiled.status, compiled.console,
                       compiler_message(compiled.console.decode("cp866", errors="replace")))

    def translate(self, work, name):
        """NAME.ASM to NAME.NASM."""
        return self.step(work, "vasm2nasm", [str(self.vasm2nasm), f"{name}.ASM", f"{name}.NASM"])

    def assemble(self, work, name):
        """NAME.NASM to NAME.COM; a warning of nasm counts as an error."""
        return self.step(work, "nasm", [str(self.nasm), "-f", "bin", "-w+error", "-o", f"{name}.COM", f"{name}.NASM"])

    def execute(self, work, name):
        """Translates, assembles and runs NAME.ASM of `work`."""
        command = [str(self.dosrun), "--limit", str(self.instruction_limit), "--time-limit", "20", f"{name}.COM"]
        return self.translate(work, name) or self.assemble(work, name) or self.step(work, "run", command, last=True)

    def step(self, work, name, command, last=False):
        done = run(command, cwd=work)
        if done.status != 0 or last:
            return Outcome(name, done.status, done.stdout, done.stderr.decode("latin-1"))
        return None
