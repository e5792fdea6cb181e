#!/usr/bin/env python3
"""Builds a benchmark board: the largest the program allows, at a scale.

    make_board.py SCALE OUTPUT_DIR [--seed N]

Scale 1 is 50 forums (the most a forum data file can load), each with an
uploads list and an area list file of 7 more areas: 400 list files of 480 to
495 entries each. Scale 0.25 is a quarter of the list files (25 forums of 4
lists) with the same list sizes; other scales follow the same rule.

OUTPUT_DIR receives:

    board/       the board's home directory (the part a run writes to):
                 ORDELINE.CFG, FORUMS.DAT, BBS/LISTS, BBS/AREAS, BBS/REPORTS
    files/       drive D:, the file areas (only read by a run), sparse files
    manifest.txt what the I/O floor reads and writes, host paths:
                 "R <path>" a file to read, "A <list> <dir>" an area;
                 paths below board/ are relative to the board's home
    board.json   the counts: forums, lists, entries, files, ...

In each list: about 3% of the entries name a missing file, 1% are marked
off-line while their file is back, 1% are off-line and still missing, a
third carry continuation lines, a few are dated within the last 30 days,
and every directory holds 5 to 10 files that its list does not name.
"""

import argparse
import datetime
import json
import math
import os
import random
import sys

FORUM_LIMIT = 50
LISTS_PER_FORUM = 8  # at scale 1: the uploads list and 7 areas
RECORD_SIZE = 273
FIELDS = ((0, 20), (145, 31), (209, 31), (241, 31))

EXTENSIONS = ["ZIP", "ARJ", "LZH", "ARC", "EXE", "COM", "TXT", "DOC", "GIF", "PAK"]
WORDS = ("utility archive shareware game disk tool text viewer editor terminal "
         "door program graphics sound driver patch update manual guide source "
         "library printer modem fonts menu database spreadsheet compiler basic "
         "pascal assembler virus scanner backup lister mailer offline reader "
         "board adventure puzzle chess card arcade demo music player").split()
OFFLINE = b" \xaeOFFLINE\xaf"  # columns 13 to 22 of an off-line entry


def forum_layout(scale):
    """(forums, lists per forum) for a scale; 400 * scale lists in all."""
    forums = max(1, min(FORUM_LIMIT, round(FORUM_LIMIT * math.sqrt(scale))))
    per_forum = max(1, round(LISTS_PER_FORUM * FORUM_LIMIT * scale / forums))
    return forums, per_forum


def box_header(rng, title):
    """A 12-line header of the kind an earlier run left (dropped on reading)."""
    bar = lambda left, fill, right: left + fill * 76 + right
    centred = lambda text: b"\xb3" + text.center(76).encode("ascii") + b"\xb3"
    return [
        bar(b"\xd5", b"\xcd", b"\xb8"),
        centred("The Benchmark BBS"),
        centred(title),
        bar(b"\xc3", b"\xc4", b"\xb4"),
        centred("Last updated on 01-01-1995 at 04:10:00"),
        bar(b"\xc3", b"\xc4", b"\xb4"),
        centred("On-line        Off-line"),
        centred("Number of Files :  %d" % rng.randint(400, 499)),
        centred("Number of Bytes :  %d" % rng.randint(10**7, 10**9)),
        bar(b"\xc6", b"\xcd", b"\xb5"),
        centred("File Name    Size     Date     File Description"),
        bar(b"\xd4", b"\xcd", b"\xbe"),
    ]


def unique_names(rng, count):
    names = set()
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    while len(names) < count:
        base = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "".join(
            rng.choice(alphabet) for _ in range(rng.randint(2, 7)))
        names.add(base + "." + rng.choice(EXTENSIONS))
    return list(names)


def description(rng, low, high):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high))).capitalize()


def make_file(path, size, when):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        os.ftruncate(fd, size)  # sparse: no blocks written
    finally:
        os.close(fd)
    stamp = when.timestamp()
    os.utime(path, (stamp, stamp))


def make_area(rng, list_path, directory, title, today, totals):
    """Writes one list file and fills its directory."""
    os.makedirs(directory, exist_ok=True)
    count = rng.randint(480, 495)
    unlisted = rng.randint(5, 10)
    names = unique_names(rng, count + unlisted)
    lines = box_header(rng, title)
    for index, name in enumerate(names):
        size = rng.randint(1_000, 3_000_000)
        recent = rng.random() < 0.05
        age = rng.randint(0, 25) if recent else rng.randint(60, 3000)
        day = today - datetime.timedelta(days=age)
        when = datetime.datetime(day.year, day.month, day.day, rng.randint(0, 23), rng.randint(0, 59))
        if index >= count:  # unlisted: only in the directory
            make_file(os.path.join(directory, name), size, when)
            totals["files"] += 1
            totals["unlisted"] += 1
            continue
        kind = rng.random()
        missing = kind < 0.04  # 3% plain missing, 1% off-line and still missing
        marked = kind >= 0.03 and kind < 0.05  # off-line: 0.03-0.04 missing, 0.04-0.05 back
        if not missing:
            make_file(os.path.join(directory, name), size, when)
            totals["files"] += 1
        totals["entries"] += 1
        totals["missing"] += missing
        totals["back"] += marked and not missing
        date = day.strftime(" %m-%d-%y").encode("ascii")
        middle = OFFLINE if marked else b" " + str(size).rjust(8).encode("ascii") + b" "
        text = description(rng, 3, 8).encode("ascii")
        lines.append(name.ljust(12).encode("ascii") + middle + date + b"  " + text)
        if rng.random() < 0.33:
            for _ in range(rng.randint(1, 3)):
                lead = b" " * 33 if rng.random() < 0.7 else b"   | "
                lines.append(lead + description(rng, 4, 9).encode("ascii"))
                totals["continuations"] += 1
    with open(list_path, "wb") as out:
        out.write(b"".join(line + b"\r\n" for line in lines))


def forum_record(name, area_list, upload_dir, upload_list):
    record = bytearray(RECORD_SIZE)
    for (offset, size), value in zip(FIELDS, (name, area_list, upload_dir, upload_list)):
        data = value.encode("ascii")
        assert len(data) < size, value
        record[offset] = len(data)
        record[offset + 1:offset + 1 + len(data)] = data
    return bytes(record)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scale", type=float)
    parser.add_argument("output")
    parser.add_argument("--seed", type=int, default=1995)
    options = parser.parse_args()
    if not 0 < options.scale <= 1:
        sys.exit("make_board.py: the scale must be above 0 and at most 1")

    rng = random.Random(options.seed)
    today = datetime.date.today()
    out = os.path.abspath(options.output)
    board = os.path.join(out, "board")
    files = os.path.join(out, "files")
    if os.path.exists(out) and os.listdir(out):
        sys.exit("make_board.py: %s is not empty" % out)
    for folder in ("BBS/LISTS", "BBS/AREAS", "BBS/REPORTS"):
        os.makedirs(os.path.join(board, folder))
    os.makedirs(files)

    forums, per_forum = forum_layout(options.scale)
    totals = {"entries": 0, "continuations": 0, "missing": 0, "back": 0, "unlisted": 0, "files": 0}
    manifest = ["R FORUMS.DAT"]
    records = []
    areas = 0
    for f in range(1, forums + 1):
        tag = "F%02d" % f
        upload_dir = "D:\\UPLOADS\\%s\\" % tag
        upload_list = "C:\\BBS\\LISTS\\%sU.LST" % tag
        area_list = "C:\\BBS\\AREAS\\%s.ARE" % tag if per_forum > 1 else ""
        records.append(forum_record("Forum %d" % f, area_list, upload_dir, upload_list))

        host_list = "BBS/LISTS/%sU.LST" % tag
        host_dir = os.path.join(files, "UPLOADS", tag)
        make_area(rng, os.path.join(board, host_list), host_dir, "Forum %d UPLOADS" % f, today, totals)
        manifest.append("A %s %s" % (host_list, host_dir))
        areas += 1

        if per_forum > 1:
            manifest.append("R BBS/AREAS/%s.ARE" % tag)
            area_lines = []
            for a in range(1, per_forum):
                host_list = "BBS/LISTS/%sA%d.LST" % (tag, a)
                host_dir = os.path.join(files, "FILES", tag, "A%d" % a)
                title = "Forum %d area %d" % (f, a)
                make_area(rng, os.path.join(board, host_list), host_dir, title, today, totals)
                area_lines.append("C:\\BBS\\LISTS\\%sA%d.LST,%s,D:\\FILES\\%s\\A%d\r\n" % (tag, a, title, tag, a))
                manifest.append("A %s %s" % (host_list, host_dir))
                areas += 1
            with open(os.path.join(board, "BBS/AREAS/%s.ARE" % tag), "w", newline="") as out_file:
                out_file.write("".join(area_lines))

    with open(os.path.join(board, "FORUMS.DAT"), "wb") as out_file:
        out_file.write(b"".join(records))
    with open(os.path.join(board, "ORDELINE.CFG"), "w") as out_file:
        out_file.write("; Benchmark board: drive C: is the board's home, D: the file areas.\n"
                       "BoardName = The Benchmark BBS\n"
                       "ReportDir = C:\\BBS\\REPORTS\n"
                       "Drive C = .\n"
                       "Drive D = %s\n"
                       "DateOrder = MDY\n" % files)
    with open(os.path.join(out, "manifest.txt"), "w") as out_file:
        out_file.write("\n".join(manifest) + "\n")
    with open(os.path.join(out, "board.json"), "w") as out_file:
        json.dump(dict(scale=options.scale, forums=forums, lists=areas, **totals), out_file)
        out_file.write("\n")
    print("%s: %d forums, %d list files, %d entries, %d files" % (out, forums, areas, totals["entries"], totals["files"]))


if __name__ == "__main__":
    main()
