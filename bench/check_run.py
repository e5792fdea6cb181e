#!/usr/bin/env python3
"""Runs the program once on a fresh copy of a board and checks that it did
the board's work, so that no figure is taken of a run that stopped early or
skipped a list.

    check_run.py BOARD_DIR PROGRAM

The run is `PROGRAM FORUMS.DAT /A` in BOARD_DIR/run, a fresh copy of
BOARD_DIR/board. Checked against BOARD_DIR/board.json: the program ended
with exit status 0; every list was rewritten ("File was sorted"), none left
as too large; the lists hold every entry and every unlisted file of the
board; exactly the entries whose file is missing carry the off-line marker
(so every off-line entry whose file is back was restored). Prints one line:
what the run did, or what went wrong; the exit status is 1 when a check
failed.
"""
import glob
import json
import os
import shutil
import subprocess
import sys

OFFLINE = b" \xaeOFFLINE\xaf"
SORTED_NOTE = "\xc4 File was sorted".encode("latin-1")
TOO_LARGE_NOTE = b" Is Too Large To Process"


def fail(message):
    print(message)
    sys.exit(1)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    board_dir, program = os.path.abspath(sys.argv[1]), sys.argv[2]
    if "/" in program:
        program = os.path.abspath(program)
    board = json.load(open(os.path.join(board_dir, "board.json")))
    run = os.path.join(board_dir, "run")
    shutil.rmtree(run, ignore_errors=True)
    subprocess.run(["cp", "-a", os.path.join(board_dir, "board"), run], check=True)

    done = subprocess.run([program, "FORUMS.DAT", "/A"], cwd=run, capture_output=True)
    if done.returncode != 0:
        message = done.stderr.decode("utf-8", "replace").strip() or "(nothing on the error output)"
        settings = open(os.path.join(run, "ORDELINE.CFG"), "rb").read()
        if b"ORDELINE.CFG" in done.stderr and b"EntryLimit" in settings:
            fail("the program does not accept the board's settings file, which sets EntryLimit "
                 "(a program without that key cannot run this board): exit status %d: %s" % (
                     done.returncode, message))
        if b"ORDELINE.CFG" in done.stderr:
            fail("the program does not accept the board's settings file: exit status %d: %s" % (
                done.returncode, message))
        fail("the program stopped with exit status %d: %s" % (done.returncode, message))

    report = open(os.path.join(run, "BBS", "REPORTS", "ORDELINE.TXT"), "rb").read().split(b"\r\n")
    too_large = sum(1 for line in report if line.endswith(TOO_LARGE_NOTE))
    if too_large:
        fail("%d of %d lists were left as too large to process: the program kept an entry limit below "
             "the board's (EntryLimit in its settings file)" % (too_large, board["lists"]))
    rewritten = sum(1 for line in report if line.endswith(SORTED_NOTE))
    if rewritten != board["lists"]:
        fail("%d of %d lists were rewritten (see %s)" % (
            rewritten, board["lists"], os.path.join(run, "BBS", "REPORTS", "ORDELINE.TXT")))

    entries = offline = 0
    for path in glob.glob(os.path.join(run, "BBS", "LISTS", "*.LST")):
        for line in open(path, "rb").read().split(b"\r\n"):
            if line and line[0] != 0x20 and line[0] < 0x80:  # neither header nor continuation
                entries += 1
                offline += line[12:22] == OFFLINE
    expected = board["entries"] + board["added"]
    if entries != expected:
        fail("the lists hold %d entries after the run, not the board's %d (%d listed, %d of %d unlisted added)" % (
            entries, expected, board["entries"], board["added"], board["unlisted"]))
    if offline != board["missing"]:
        fail("%d entries are off-line after the run, but %d files are missing (%d were to be restored)" % (
            offline, board["missing"], board["back"]))
    print("%d lists rewritten, %d entries, %d restored, %d marked off-line" % (
        rewritten, entries, board["back"], offline))


if __name__ == "__main__":
    main()
