"""Compiling and running Veldrin sources for the documentation tests.

compile_source writes a source as PROG.VLD into a fresh directory and runs
the compiler there; run_program hands a source file to the compile-and-run
tool. Both give the exit status and the raw bytes of standard output; the
compiler's console is CP866, decoded by console_text.
"""

import os
import subprocess
import tempfile
from dataclasses import dataclass


@dataclass
class Result:
    status: int
    stdout: bytes
    stderr: bytes = b""


def console_text(data):
    return data.decode("cp866")


def compile_source(veldrin, source, timeout=60):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "PROG.VLD"), "wb") as f:
            f.write(source.encode("cp866") if isinstance(source, str) else source)
        done = subprocess.run([os.path.abspath(veldrin), "PROG"], cwd=work, capture_output=True, timeout=timeout)
        return Result(done.returncode, done.stdout, done.stderr)


def run_shell(veldrin, script, timeout=60):
    """Runs a shell script in an empty directory with `veldrin` on the PATH."""
    with tempfile.TemporaryDirectory() as work:
        bin_dir = os.path.join(work, ".bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(veldrin), os.path.join(bin_dir, "veldrin"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
        done = subprocess.run(["sh", "-c", script], cwd=work, env=env, capture_output=True,
                              timeout=timeout)
        return Result(done.returncode, done.stdout, done.stderr)


def run_program(run_tool, source_path, args=(), timeout=120):
    done = subprocess.run([run_tool, source_path, *args], capture_output=True, timeout=timeout)
    return Result(done.returncode, done.stdout, done.stderr)


def run_source(run_tool, source, timeout=120):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "PROG.VLD")
        with open(path, "wb") as f:
            f.write(source.encode("cp866"))
        return run_program(run_tool, path, timeout=timeout)
