#!/usr/bin/env python3
"""veldrin-run under signals: a hang-up, an interrupt or a termination
request sent to veldrin-run alone, at moments spread from its start to the
program's run (copying the source, compiling, assembling, running in
dosrun), ends it by that signal with its temporary folder removed and no
dosrun or veldrin left running.

usage: run_signals_test.py BUILD_DIR
"""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

BUILD = pathlib.Path(sys.argv[1]).resolve()
RUN = str(BUILD / "tools" / "veldrin-run")
ROUNDS = 36
SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGTERM]

# A source that takes a while to copy and compile (its comments) and then
# runs until it is stopped.
SOURCE = b"".join([b"// " + b"c" * 996 + b"\n"] * 30_000) + b"begin\n  while TRUE do\n  end\nend\n"


def processes_under(folder):
    """The pids whose command line names something in `folder`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            command = pathlib.Path("/proc", entry, "cmdline").read_bytes()
        except OSError:
            continue
        if folder.encode() in command:
            found.append(int(entry))
    return found


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="veldrin-run-signals-") as scratch:
        work = pathlib.Path(scratch, "work")
        temporary = pathlib.Path(scratch, "tmp")
        work.mkdir()
        temporary.mkdir()
        (work / "prog.vld").write_bytes(SOURCE)
        env = dict(os.environ, TMPDIR=str(temporary), VELDRIN_BUILD=str(BUILD))
        command = [RUN, "--time-limit", "20", "prog"]

        # The time until the program runs: the folder holds program.com and
        # dosrun is there.
        start = time.monotonic()
        child = subprocess.Popen(command, cwd=work, env=env, stderr=subprocess.DEVNULL)
        while not processes_under(str(temporary)) or not any(temporary.glob("*/program.com")):
            time.sleep(0.001)
        until_running = time.monotonic() - start
        child.kill()
        child.wait()
        for leftover in processes_under(str(temporary)):
            os.kill(leftover, signal.SIGKILL)
        time.sleep(0.05)
        subprocess.run(["rm", "-rf", *map(str, temporary.iterdir())], check=True)

        for k in range(ROUNDS):
            number = SIGNALS[k % len(SIGNALS)]
            delay = until_running * 1.3 * k / ROUNDS
            child = subprocess.Popen(command, cwd=work, env=env, stderr=subprocess.DEVNULL)
            time.sleep(delay)
            child.send_signal(number)
            try:
                status = child.wait(timeout=30)
            except subprocess.TimeoutExpired:
                child.kill()
                status = child.wait()
                failures.append(f"round {k} ({number.name} at {delay:.3f} s): veldrin-run did not end")
            left = sorted(p.name for p in temporary.iterdir())
            running = processes_under(str(temporary)) + processes_under(str(work))
            if status != -number:
                failures.append(f"round {k} ({number.name} at {delay:.3f} s): status {status}, not the signal")
            if left:
                failures.append(f"round {k} ({number.name} at {delay:.3f} s): left {left}")
            if running:
                failures.append(f"round {k} ({number.name} at {delay:.3f} s): still running: {running}")
            for pid in running:
                os.kill(pid, signal.SIGKILL)
            subprocess.run(["rm", "-rf", *map(str, temporary.iterdir())], check=True)
    print(f"{ROUNDS} rounds; the program ran after {until_running:.3f} s")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
