#!/usr/bin/env python3
"""Times the program and the I/O floor taking turns on one board.

    time_pairs.py RUNS BOARD_DIR PROGRAM FLOOR > pairs.json

Before every run BOARD_DIR/board is copied afresh to BOARD_DIR/run and the
copy synced to the disk, so that no run pays for its writes. The program
runs as `PROGRAM FORUMS.DAT /A`, the floor as `FLOOR BOARD_DIR/manifest.txt`,
both in BOARD_DIR/run. A first run of each warms the caches and is not
counted; then which of the two runs first alternates from pair to pair.

Prints, for every counted run of each, the wall time, the user and system
CPU time and their sum in seconds; the CPU times are the run's own (wait4,
to the microsecond), all its threads included. Not its peak memory: a
child's high-water mark includes the memory of the process it was forked
from, this interpreter's (run.sh takes it with /usr/bin/time).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time


def fresh_copy(board_dir):
    run = os.path.join(board_dir, "run")
    shutil.rmtree(run, ignore_errors=True)
    subprocess.run(["cp", "-a", os.path.join(board_dir, "board"), run], check=True)
    os.sync()
    return run


def timed(name, command, cwd):
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            errors.seek(0)
            message = errors.read().decode("utf-8", "replace").strip()
            sys.exit("time_pairs.py: the %s stopped with exit status %d in %s: %s" % (
                name, child.returncode, cwd, message))
    user, system = usage.ru_utime, usage.ru_stime
    return {"wall": wall, "cpu": user + system, "user": user, "system": system}


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    runs, board_dir, program, floor = int(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3], sys.argv[4]
    # The runs start in BOARD_DIR/run: a relative path to a binary would
    # be taken from there.
    command_path = lambda path: os.path.abspath(path) if "/" in path else path
    commands = {
        "program": [command_path(program), "FORUMS.DAT", "/A"],
        "floor": [command_path(floor), os.path.join(board_dir, "manifest.txt")],
    }
    results = {"program": [], "floor": []}
    for name in ("program", "floor"):
        timed(name, commands[name], fresh_copy(board_dir))
    for i in range(runs):
        order = ("program", "floor") if i % 2 == 0 else ("floor", "program")
        for name in order:
            results[name].append(timed(name, commands[name], fresh_copy(board_dir)))
    json.dump(results, sys.stdout)


if __name__ == "__main__":
    main()
