#!/usr/bin/env python3
"""Times the program and the I/O floor taking turns on one board.

    time_pairs.py RUNS BOARD_DIR PROGRAM FLOOR > pairs.json

Before every run BOARD_DIR/board is copied afresh to BOARD_DIR/run and the
copy synced to the disk, so that no run pays for its writes. The program
runs as `PROGRAM FORUMS.DAT /A`, the floor as `FLOOR BOARD_DIR/manifest.txt`,
both in BOARD_DIR/run. A first run of each warms the caches and is not
counted; then which of the two runs first alternates from pair to pair.
Prints the wall time, the user and system CPU time and their sum of every
counted run of each, in seconds.
"""
import json
import os
import shutil
import subprocess
import sys
import time


def fresh_copy(board_dir):
    run = os.path.join(board_dir, "run")
    shutil.rmtree(run, ignore_errors=True)
    subprocess.run(["cp", "-a", os.path.join(board_dir, "board"), run], check=True)
    os.sync()
    return run


def timed(command, cwd):
    before = os.times()
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = os.times()
    user = after.children_user - before.children_user
    system = after.children_system - before.children_system
    return {"wall": wall, "cpu": user + system, "user": user, "system": system}


def main():
    runs, board_dir, program, floor = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    commands = {
        "program": [program, "FORUMS.DAT", "/A"],
        "floor": [floor, os.path.join(board_dir, "manifest.txt")],
    }
    results = {"program": [], "floor": []}
    for name in ("program", "floor"):
        timed(commands[name], fresh_copy(board_dir))
    for i in range(runs):
        order = ("program", "floor") if i % 2 == 0 else ("floor", "program")
        for name in order:
            results[name].append(timed(commands[name], fresh_copy(board_dir)))
    json.dump(results, sys.stdout)


if __name__ == "__main__":
    main()
