"""Compiles, translates, assembles and runs one Veldrin source with the tools
of a build tree: veldrin, vasm2nasm, nasm and dosrun (under an instruction
limit). The result says which step stopped, with what, or what the program
printed.
"""
import os
import pathlib
import subprocess
import tempfile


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
    def __init__(self, build_dir, instruction_limit, nasm="nasm"):
        build = pathlib.Path(build_dir).resolve()
        self.veldrin = build / "compiler" / "veldrin"
        self.vasm2nasm = build / "tools" / "vasm2nasm"
        self.dosrun = build / "tools" / "dosrun"
        self.nasm = nasm
        self.instruction_limit = instruction_limit
        for tool in (self.veldrin, self.vasm2nasm, self.dosrun):
            if not os.access(tool, os.X_OK):
                raise FileNotFoundError(f"{tool} is not built")

    def run(self, source, keep_dir=None):
        with tempfile.TemporaryDirectory(prefix="veldrin-property-") as work:
            outcome = self.run_in(pathlib.Path(work), source)
            if keep_dir is not None:
                keep = pathlib.Path(keep_dir)
                keep.mkdir(parents=True, exist_ok=True)
                for item in pathlib.Path(work).iterdir():
                    (keep / item.name).write_bytes(item.read_bytes())
            return outcome

    def run_in(self, work, source):
        (work / "P.VLD").write_bytes(source.encode("latin-1"))
        steps = [
            ("veldrin", [str(self.veldrin), "P"]),
            ("vasm2nasm", [str(self.vasm2nasm), "P.ASM", "P.NASM"]),
            ("nasm", [self.nasm, "-f", "bin", "-o", "P.COM", "P.NASM"]),
            ("run", [str(self.dosrun), "--limit", str(self.instruction_limit), "--time-limit", "20", "P.COM"]),
        ]
        for step, command in steps:
            done = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
            if done.returncode != 0 or step == "run":
                detail = done.stderr.decode("latin-1")
                if step == "veldrin":
                    detail = compiler_message(done.stdout.decode("cp866", errors="replace"))
                return Outcome(step, done.returncode, done.stdout, detail)
        raise AssertionError("unreachable")
