#!/usr/bin/env python3
"""Builds a benchmark board of one of three shapes, at a scale.

    make_board.py SCALE OUTPUT_DIR [--shape full|restore|long] [--entries N] [--seed N]

full     (the default) the largest board that the program allows with the
         standard entry limit: 50 forums (the most a forum data file can
         load), each with an uploads list and an area list file of 7 more
         areas: 400 list files of 480 to 495 entries each.
restore  the night after a CD-ROM was out: 50 forums of 7 list files, 350
         in all, of 435 to 445 entries each (about 154,000 files), about 4 %
         of all entries marked off-line while their files are back, so that
         the run restores them.
long     one forum whose uploads list holds 50,000 entries, all files
         present; its settings file raises the entry limit (EntryLimit =
         100000). --entries N gives the list N entries instead (whatever the
         scale): the board to compare memory with.

Scale 0.25 is a quarter of the list files (for full: 25 forums of 4 lists;
for restore: 88 lists in 25 forums) with the same list sizes, and for long
a list of a quarter of the entries (12,500); other scales follow the same
rule.

OUTPUT_DIR receives:

    board/       the board's home directory (the part a run writes to):
                 ORDELINE.CFG, FORUMS.DAT, BBS/LISTS, BBS/AREAS, BBS/REPORTS
    files/       drive D:, the file areas (only read by a run), sparse files
    manifest.txt what the I/O floor reads and writes, host paths:
                 "R <path>" a file to read, "A <list> <dir>" an area;
                 paths below board/ are relative to the board's home
    board.json   the counts: forums, lists, entries, files, ...

In each list of the full board about 3 % of the entries name a missing
file, 1 % are marked off-line while their file is back, 1 % are off-line
and still missing; on the restore board 1 %, 4 % and 0.5 %; the long list
names no missing file. On every board a third of the entries carry
continuation lines, a few are dated within the last 30 days, and every
directory holds 5 to 10 files that its list does not name. board.json also
gives `text_bytes`, the bytes of all entries' texts as the program holds
them (the entry line, and a separator byte and the text of each
continuation line).
"""

import argparse
import datetime
import json
import math
import os
import random
import sys

FORUM_LIMIT = 50
RECORD_SIZE = 273
FIELDS = ((0, 20), (145, 31), (209, 31), (241, 31))

EXTENSIONS = ["ZIP", "ARJ", "LZH", "ARC", "EXE", "COM", "TXT", "DOC", "GIF", "PAK"]
WORDS = ("utility archive shareware game disk tool text viewer editor terminal "
         "door program graphics sound driver patch update manual guide source "
         "library printer modem fonts menu database spreadsheet compiler basic "
         "pascal assembler virus scanner backup lister mailer offline reader "
         "board adventure puzzle chess card arcade demo music player").split()
OFFLINE = b" \xaeOFFLINE\xaf"  # columns 13 to 22 of an off-line entry


class Shape:
    """What a board looks like at scale 1."""

    def __init__(self, lists, entries, missing, offline_missing, back, forums=FORUM_LIMIT, limit=None):
        self.lists = lists  # list files, an uploads list per forum and the rest in area list files
        self.entries = entries  # (least, most) entries per list
        # Shares of the entries: a plain missing file, off-line and still
        # missing, off-line while the file is back.
        self.missing, self.offline_missing, self.back = missing, offline_missing, back
        self.forums = forums
        self.limit = limit  # EntryLimit in the settings file, None for the standard one


SHAPES = {
    "full": Shape(lists=400, entries=(480, 495), missing=0.03, offline_missing=0.01, back=0.01),
    "restore": Shape(lists=350, entries=(435, 445), missing=0.01, offline_missing=0.005, back=0.04),
    "long": Shape(lists=1, entries=(50_000, 50_000), missing=0, offline_missing=0, back=0, forums=1,
                  limit=100_000),
}


def forum_layout(shape, scale):
    """The number of list files of each forum for a scale: shape.lists * scale
    lists in all (the long shape keeps its one list and scales its size)."""
    if shape.lists == 1:
        return [1]
    forums = max(1, min(shape.forums, round(shape.forums * math.sqrt(scale))))
    lists = max(forums, round(shape.lists * scale))
    return [lists // forums + (1 if f < lists % forums else 0) for f in range(forums)]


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
    # A dict keeps the order of drawing (a set's order would change with
    # the interpreter's string hashing), so a seed gives the same board.
    names = {}
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    while len(names) < count:
        base = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "".join(
            rng.choice(alphabet) for _ in range(rng.randint(2, 7)))
        names[base + "." + rng.choice(EXTENSIONS)] = None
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


def make_area(rng, shape, count, list_path, directory, title, today, totals):
    """Writes one list file of `count` entries and fills its directory."""
    os.makedirs(directory, exist_ok=True)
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
            # /A stops one short of the entry limit, so that the next run
            # still maintains the list.
            totals["added"] += index < (shape.limit or 500) - 1
            continue
        kind = rng.random()
        # [0, a) plain missing, [a, b) off-line and still missing, [b, c) off-line and back
        a = shape.missing
        b = a + shape.offline_missing
        c = b + shape.back
        missing = kind < b
        marked = a <= kind < c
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
        totals["text_bytes"] += len(lines[-1])
        if rng.random() < 0.33:
            for _ in range(rng.randint(1, 3)):
                lead = b" " * 33 if rng.random() < 0.7 else b"   | "
                more = description(rng, 4, 9).encode("ascii")
                lines.append(lead + more)
                totals["continuations"] += 1
                totals["text_bytes"] += 1 + len(more)  # held as 0x01 and the text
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
    parser.add_argument("--shape", choices=sorted(SHAPES), default="full")
    parser.add_argument("--entries", type=int, help="long shape: the list's entries, whatever the scale")
    parser.add_argument("--seed", type=int, default=1995)
    options = parser.parse_args()
    if not 0 < options.scale <= 1:
        sys.exit("make_board.py: the scale must be above 0 and at most 1")
    shape = SHAPES[options.shape]
    if options.entries is not None and (options.shape != "long" or not 0 < options.entries <= 99_999):
        sys.exit("make_board.py: --entries is for the long shape, 1 to 99999")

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

    def entry_count():
        if shape.lists == 1:
            return options.entries or round(shape.entries[0] * options.scale)
        return rng.randint(*shape.entries)

    layout = forum_layout(shape, options.scale)
    forums = len(layout)
    totals = {"entries": 0, "continuations": 0, "missing": 0, "back": 0, "unlisted": 0, "added": 0, "files": 0,
              "text_bytes": 0}
    manifest = ["R FORUMS.DAT"]
    records = []
    areas = 0
    for f, per_forum in enumerate(layout, 1):
        tag = "F%02d" % f
        upload_dir = "D:\\UPLOADS\\%s\\" % tag
        upload_list = "C:\\BBS\\LISTS\\%sU.LST" % tag
        area_list = "C:\\BBS\\AREAS\\%s.ARE" % tag if per_forum > 1 else ""
        records.append(forum_record("Forum %d" % f, area_list, upload_dir, upload_list))

        host_list = "BBS/LISTS/%sU.LST" % tag
        host_dir = os.path.join(files, "UPLOADS", tag)
        make_area(rng, shape, entry_count(), os.path.join(board, host_list), host_dir, "Forum %d UPLOADS" % f,
                  today, totals)
        manifest.append("A %s %s" % (host_list, host_dir))
        areas += 1

        if per_forum > 1:
            manifest.append("R BBS/AREAS/%s.ARE" % tag)
            area_lines = []
            for a in range(1, per_forum):
                host_list = "BBS/LISTS/%sA%d.LST" % (tag, a)
                host_dir = os.path.join(files, "FILES", tag, "A%d" % a)
                title = "Forum %d area %d" % (f, a)
                make_area(rng, shape, entry_count(), os.path.join(board, host_list), host_dir, title, today, totals)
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
        if shape.limit is not None:
            out_file.write("EntryLimit = %d\n" % shape.limit)
    with open(os.path.join(out, "manifest.txt"), "w") as out_file:
        out_file.write("\n".join(manifest) + "\n")
    with open(os.path.join(out, "board.json"), "w") as out_file:
        json.dump(dict(shape=options.shape, scale=options.scale, forums=forums, lists=areas, **totals), out_file)
        out_file.write("\n")
    print("%s: %s board, %d forums, %d list files, %d entries, %d files" % (
        out, options.shape, forums, areas, totals["entries"], totals["files"]))


if __name__ == "__main__":
    main()
