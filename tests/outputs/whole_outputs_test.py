#!/usr/bin/env python3
"""Outputs whole or absent: the .ASM, the .COM and lzunpack's output hold
the old file or the whole new one whatever happens while they are written.

  kills       veldrin over an old .ASM, and veldrin-build over an old .ASM
              and .COM, ended by a signal at points spread over the run:
              each output is the old file whole or the new one whole, and
              only SIGKILL may leave a temporary name behind
  race        two compilations of one name, the source saved between their
              starts: both succeed and the output is one whole version
  full disk   (--full-disk) a tmpfs filled to the byte, or with less room
              than the new file needs: vasm, veldrin-build, veldrin and
              lzunpack fail and the old file stays; exits 77 when no tmpfs
              can be mounted (a private mount namespace through unshare)

usage: whole_outputs_test.py --build BUILD_DIR --source SOURCE_DIR [--full-disk]
"""
import argparse
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
SKIPPED = 77


def tool(relative):
    return str(pathlib.Path(ARGS.build) / relative)


def generate(path, seed, lines):
    progen = pathlib.Path(ARGS.source) / "bench" / "compiler" / "progen.py"
    subprocess.run([sys.executable, str(progen), "--seed", str(seed), "--lines", str(lines), "--vld", str(path)],
                   check=True, stdout=subprocess.DEVNULL)


def save(path, data):
    """Saves a file as an editor does: a new file renamed over the old."""
    temporary = path.with_name(path.name + ".saving")
    temporary.write_bytes(data)
    os.replace(temporary, path)


class Versions:
    """Two versions of one program and what each builds to, made once."""

    def __init__(self, scratch, lines, build):
        self.sources, self.asm, self.com = [], [], []
        for seed in (1, 3):
            work = pathlib.Path(tempfile.mkdtemp(dir=scratch))
            generate(work / "PROG.VLD", seed, lines)
            command = [tool("tools/veldrin-build"), "prog"] if build else [tool("compiler/veldrin"), "PROG"]
            subprocess.run(command, cwd=work, check=True, stdout=subprocess.DEVNULL)
            self.sources.append((work / "PROG.VLD").read_bytes())
            self.asm.append((work / "PROG.ASM").read_bytes())
            self.com.append((work / "PROG.COM").read_bytes() if build else None)
        assert self.asm[0] != self.asm[1]


def timed(command, cwd):
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


SIGNALS = [signal.SIGKILL, signal.SIGTERM, signal.SIGINT, signal.SIGHUP]


def start_stopped(command, cwd, environment=None):
    """Starts `command` in a session of its own, stopped just before its exec,
    so that a delay counted from its SIGCONT is counted from its start: on a
    busy machine a short run could otherwise end before the parent is even
    scheduled again after starting it."""
    child = subprocess.Popen(["/bin/sh", "-c", 'kill -STOP $$; exec "$@"', "sh", *command], cwd=cwd,
                             env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    os.waitpid(child.pid, os.WUNTRACED)
    return child


class Kills(unittest.TestCase):
    ROUNDS = 24

    def kill_rounds(self, versions, command, outputs):
        """Runs `command` over the old outputs (version 0) building version 1,
        its process group signalled at delays spread over twice the longest of
        three runs; checks every output is one version whole, and that a
        signal other than SIGKILL leaves no temporary folder (TMPDIR) behind."""
        work = pathlib.Path(tempfile.mkdtemp(dir=SCRATCH.name))
        temporary = pathlib.Path(tempfile.mkdtemp(dir=SCRATCH.name))
        environment = dict(os.environ, TMPDIR=str(temporary))
        save(work / "PROG.VLD", versions.sources[1])
        duration = max(timed(command, work) for _ in range(3))
        seen = set()
        for k in range(self.ROUNDS):
            number = SIGNALS[k % len(SIGNALS)]
            with self.subTest(round=k, signal=number.name):
                for name, contents in outputs.items():
                    (work / name).write_bytes(contents[0])
                child = start_stopped(command, work, environment)
                # The first round signals before the run begins and the last
                # once it has ended, whatever the machine's load, so that
                # both versions occur; the others in between.
                if k == 0:
                    os.killpg(child.pid, number)
                os.killpg(child.pid, signal.SIGCONT)
                if k == self.ROUNDS - 1:
                    child.wait()
                elif k > 0:
                    time.sleep(duration * 2 * k / self.ROUNDS)
                    try:
                        os.killpg(child.pid, number)
                    except ProcessLookupError:
                        pass
                child.wait()
                time.sleep(0.01)  # a killed group's last member ends
                for name, contents in outputs.items():
                    found = (work / name).read_bytes()
                    self.assertIn(found, contents, f"{name} is neither version whole")
                    seen.add((name, contents.index(found)))
                left = sorted(set(os.listdir(work)) - {"PROG.VLD", *outputs})
                for name in left:
                    os.unlink(work / name)
                folders_left = os.listdir(temporary)
                shutil.rmtree(temporary)
                temporary.mkdir()
                if number != signal.SIGKILL:
                    self.assertEqual(left, [], "a temporary name was left")
                    self.assertEqual(folders_left, [], "a temporary folder was left")
        # The rounds reach from before the start to after the end: both versions occur.
        self.assertIn((next(iter(outputs)), 0), seen)
        self.assertIn((next(iter(outputs)), 1), seen)

    def test_compile_over_an_old_output(self):
        versions = Versions(SCRATCH.name, 50_000, build=False)
        self.kill_rounds(versions, [tool("compiler/veldrin"), "PROG"], {"PROG.ASM": versions.asm})

    def test_build_over_old_outputs(self):
        versions = Versions(SCRATCH.name, 1000, build=True)
        self.kill_rounds(versions, [tool("tools/veldrin-build"), "prog"],
                         {"PROG.ASM": versions.asm, "PROG.COM": versions.com})


class Race(unittest.TestCase):
    def test_two_compilations_of_one_name(self):
        versions = Versions(SCRATCH.name, 50_000, build=False)
        work = pathlib.Path(tempfile.mkdtemp(dir=SCRATCH.name))
        for k in range(10):
            with self.subTest(round=k):
                save(work / "PROG.VLD", versions.sources[0])
                first = subprocess.Popen([tool("compiler/veldrin"), "PROG"], cwd=work, stdout=subprocess.DEVNULL)
                time.sleep(0.002 * k)
                save(work / "PROG.VLD", versions.sources[1])
                second = subprocess.Popen([tool("compiler/veldrin"), "PROG"], cwd=work, stdout=subprocess.DEVNULL)
                self.assertEqual((first.wait(), second.wait()), (0, 0))
                self.assertIn((work / "PROG.ASM").read_bytes(), versions.asm, "a mix of both versions")
                self.assertEqual(sorted(os.listdir(work)), ["PROG.ASM", "PROG.VLD"])


def fill(folder, leave):
    """Fills the file system of `folder` to the byte, then frees `leave`
    bytes at the end of the filler (rounded to the file system's pages)."""
    filler = folder / "filler"
    with open(filler, "wb", buffering=0) as out:
        block = b"\0" * 65536
        while block:
            try:
                out.write(block)
            except OSError:
                block = block[: len(block) // 2]
    if leave:
        os.truncate(filler, max(0, filler.stat().st_size - leave))


class FullDisk(unittest.TestCase):
    def test_old_outputs_kept(self):
        versions = Versions(SCRATCH.name, 1000, build=True)
        outside = pathlib.Path(tempfile.mkdtemp(dir=SCRATCH.name))
        save(outside / "PROG.VLD", versions.sources[1])
        (outside / "PROG.ASM").write_bytes(versions.asm[1])
        (outside / "data.bin").write_bytes(versions.asm[1])
        subprocess.run([tool("bench/lz/lzbench"), str(outside / "data.lz"), str(outside / "data.bin")], check=True,
                       stdout=subprocess.DEVNULL)
        disk = pathlib.Path(ARGS.mounted)
        new_com = len(versions.com[1])
        cases = {
            "vasm": ([tool("tools/vasm"), str(outside / "PROG.ASM"), str(disk / "PROG.COM")], 1, "PROG.COM",
                     versions.com[0]),
            "veldrin-build": ([tool("tools/veldrin-build"), str(outside / "prog"), "-o", str(disk / "PROG.COM")],
                              5, "PROG.COM", versions.com[0]),
            "veldrin": ([tool("compiler/veldrin"), "PROG"], 2, "PROG.ASM", versions.asm[0]),
            "lzunpack": ([tool("bench/lz/lzunpack"), str(outside / "data.lz"), str(disk / "data.bin")], 1,
                         "data.bin", b"old data\n"),
        }
        for name, (command, status, output, old) in cases.items():
            for leave in (0, 1, 4096, new_com - 4096):
                with self.subTest(tool=name, room=leave):
                    for entry in os.listdir(disk):
                        os.unlink(disk / entry)
                    (disk / output).write_bytes(old)
                    if name == "veldrin":
                        (disk / "PROG.VLD").write_bytes(versions.sources[1])
                    fill(disk, leave)
                    done = subprocess.run(command, cwd=disk, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    self.assertEqual(done.returncode, status, done.stderr)
                    self.assertEqual((disk / output).read_bytes(), old)
                    expected = sorted({output, "filler"} | ({"PROG.VLD"} if name == "veldrin" else set()))
                    self.assertEqual(sorted(os.listdir(disk)), expected)


def mount_and_rerun():
    """Runs this script's full-disk case inside a private mount namespace with
    a small tmpfs; gives its status, or 77 when that cannot be set up."""
    unshare = shutil.which("unshare")
    if not unshare:
        return SKIPPED
    mount_point = tempfile.mkdtemp(prefix="veldrin-full-disk-")
    try:
        inner = (f"mount -t tmpfs -o size=2m tmpfs {mount_point} || exit {SKIPPED}; "
                 f'exec "$0" "$@"')
        as_root = [] if os.geteuid() == 0 else ["--map-root-user"]
        probe = subprocess.run([unshare, "--mount", *as_root, "true"], capture_output=True)
        if probe.returncode != 0:
            return SKIPPED
        return subprocess.run([unshare, "--mount", *as_root, "sh", "-c", inner, sys.executable,
                               os.path.abspath(__file__), "--build", ARGS.build, "--source", ARGS.source,
                               "--mounted", mount_point]).returncode
    finally:
        os.rmdir(mount_point)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--full-disk", action="store_true")
    parser.add_argument("--mounted", help=argparse.SUPPRESS)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    if ARGS.full_disk:
        sys.exit(mount_and_rerun())
    SCRATCH = tempfile.TemporaryDirectory(prefix="veldrin-outputs-")
    selected = "FullDisk" if ARGS.mounted else None
    names = [selected] if selected else ["Kills", "Race"]
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromName(name, sys.modules[__name__])
                               for name in names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
