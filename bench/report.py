#!/usr/bin/env python3
"""Prints the benchmark's figures and targets from what bench/run.sh left.

    report.py WORK BOARD...

For each BOARD (full, restore, long) WORK/BOARD-1 and WORK/BOARD-0.25 hold
board.json, pairs.json (time_pairs.py) and rss (the peak resident memory in
KiB), or failure.txt when the program could not run the board; for long,
WORK/long-500 holds the rss of the same board with a 500-entry list. The
targets are taken at the whole board; the quarter gives the growth. Exits
with status 1 when a board could not be measured.
"""
import datetime
import json
import os
import statistics
import sys

WALL_RATIO = 1.2  # median of the pairs' own wall ratios
CPU_RATIO = 1.6  # median program CPU / median floor CPU
RSS_LIMIT = 16.0  # MiB, on the full and restore-heavy boards
BYTES_PER_ENTRY = 100  # on the long list, beyond the entries' own text
USER_GROWTH = 4.4  # user CPU, quarter to whole: linear with 10 % to spare
MIB = 1024.0 * 1024.0
SERIES = 7  # the fewest pairs of a series that the targets are judged by

TITLES = {"full": "full board", "restore": "restore-heavy board", "long": "long-list board"}


def verdict(ok):
    return "met" if ok else "NOT met"


def target(text, value, ok):
    print("  target  %-52s %-14s %s" % (text, value, verdict(ok)))


def load(work, name):
    folder = os.path.join(work, name)
    board = json.load(open(os.path.join(folder, "board.json")))
    failure = os.path.join(folder, "failure.txt")
    if os.path.exists(failure):
        return board, None, open(failure).read().strip()
    rss = int(open(os.path.join(folder, "rss")).read()) * 1024.0  # bytes
    if name == "long-500":
        return board, rss, None
    return board, (json.load(open(os.path.join(folder, "pairs.json"))), rss), None


def median(runs, key):
    return statistics.median(run[key] for run in runs)


class Figures:
    """The medians of one board at one scale."""

    def __init__(self, board, measured):
        pairs, self.rss = measured
        p, f = pairs["program"], pairs["floor"]
        self.board = board
        self.runs = len(p)
        self.wall, self.wall_low, self.wall_high = median(p, "wall"), min(r["wall"] for r in p), max(r["wall"] for r in p)
        self.floor_wall, self.floor_low, self.floor_high = median(f, "wall"), min(r["wall"] for r in f), max(r["wall"] for r in f)
        self.cpu, self.user, self.system = median(p, "cpu"), median(p, "user"), median(p, "system")
        self.floor_cpu, self.floor_user, self.floor_system = median(f, "cpu"), median(f, "user"), median(f, "system")
        self.wall_ratio = statistics.median(a["wall"] / b["wall"] for a, b in zip(p, f))
        self.cpu_ratio = self.cpu / self.floor_cpu

    def row(self, scale):
        print("  %-5s %7d | %6.3fs (%5.3f-%5.3f) %6.3fs %6.3fs %6.3fs | %6.3fs (%5.3f-%5.3f) %6.3fs %6.3fs | %5.2fx %5.2fx | %5.1f MiB" % (
            scale, self.board["entries"], self.wall, self.wall_low, self.wall_high, self.cpu, self.user, self.system,
            self.floor_wall, self.floor_low, self.floor_high, self.floor_cpu, self.floor_system,
            self.wall_ratio, self.cpu_ratio, self.rss / MIB))


def growth(a, b):
    return a / b if b > 0 else float("inf")


def report_board(work, name):
    """Prints one board's figures; returns whether it could be measured."""
    whole_board, whole_measured, whole_failure = load(work, name + "-1")
    quarter_board, quarter_measured, quarter_failure = load(work, name + "-0.25")
    print()
    print("%s: %d lists, %d entries, %d files, %d off-line entries whose file is back (quarter: %d lists, %d entries)" % (
        TITLES[name], whole_board["lists"], whole_board["entries"], whole_board["files"], whole_board["back"],
        quarter_board["lists"], quarter_board["entries"]))
    failure = whole_failure or quarter_failure
    if name == "long":
        small_board, small_rss, small_failure = load(work, "long-500")
        failure = failure or small_failure
    if failure:
        print("  NOT MEASURED: %s" % failure)
        targets = ["wall <= %.1fx floor" % WALL_RATIO, "cpu <= %.1fx floor" % CPU_RATIO]
        if name != "long":
            targets.append("peak RSS < %.0f MiB" % RSS_LIMIT)
        else:
            targets.append("bytes per held entry <= %d" % BYTES_PER_ENTRY)
        targets.append("user cpu growth, quarter to whole, <= %.1fx" % USER_GROWTH)
        for text in targets:
            target(text, "-", False)
        return False

    whole, quarter = Figures(whole_board, whole_measured), Figures(quarter_board, quarter_measured)
    print("  %-5s %7s | %-22s %7s %7s %7s | %-22s %7s %7s | %6s %6s | %s" % (
        "scale", "entries", "ordeline wall (min-max)", "cpu", "user", "sys", "floor wall (min-max)", "cpu", "sys",
        "wall", "cpu", "peak RSS"))
    whole.row("1")
    quarter.row("0.25")

    size = growth(whole_board["entries"], quarter_board["entries"])
    print("  growth, quarter to whole: entries %.2fx; ordeline wall %.2fx, cpu %.2fx, user cpu %.2fx, "
          "peak RSS %+.1f MiB; floor wall %.2fx, cpu %.2fx" % (
              size, growth(whole.wall, quarter.wall), growth(whole.cpu, quarter.cpu), growth(whole.user, quarter.user),
              (whole.rss - quarter.rss) / MIB, growth(whole.floor_wall, quarter.floor_wall),
              growth(whole.floor_cpu, quarter.floor_cpu)))
    # The kernel's share may grow faster than the board (more dirty data at
    # every fsync, a larger dentry cache), for the floor as for the program.
    print("  kernel share of the cpu, quarter -> whole: ordeline %.0f%% -> %.0f%% (system %.2fx), "
          "floor %.0f%% -> %.0f%% (system %.2fx)" % (
              100 * quarter.system / quarter.cpu, 100 * whole.system / whole.cpu, growth(whole.system, quarter.system),
              100 * quarter.floor_system / quarter.floor_cpu, 100 * whole.floor_system / whole.floor_cpu,
              growth(whole.floor_system, quarter.floor_system)))

    target("wall <= %.1fx floor (median of the pairs' ratios)" % WALL_RATIO, "%.2fx" % whole.wall_ratio,
           whole.wall_ratio <= WALL_RATIO)
    target("cpu <= %.1fx floor (median cpu / floor's)" % CPU_RATIO, "%.2fx" % whole.cpu_ratio,
           whole.cpu_ratio <= CPU_RATIO)
    if name != "long":
        peak = max(whole.rss, quarter.rss) / MIB
        target("peak RSS < %.0f MiB" % RSS_LIMIT, "%.1f MiB" % peak, peak < RSS_LIMIT)
    else:
        text_bytes = whole_board["text_bytes"]
        per_entry = (whole.rss - small_rss - text_bytes) / whole_board["entries"]
        print("  held entries: (peak RSS %.1f MiB - %.1f MiB with %d entries - %.1f MiB of the %d entries' text) / %d" % (
            whole.rss / MIB, small_rss / MIB, small_board["entries"], text_bytes / MIB, whole_board["entries"],
            whole_board["entries"]))
        target("bytes per held entry <= %d" % BYTES_PER_ENTRY, "%.0f" % per_entry, per_entry <= BYTES_PER_ENTRY)
    user_growth = growth(whole.user, quarter.user)
    target("user cpu growth, quarter to whole, <= %.1fx" % USER_GROWTH, "%.2fx" % user_growth,
           user_growth <= USER_GROWTH)
    return True


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    work, boards = sys.argv[1], sys.argv[2:]
    runs = None
    for name in boards:
        pairs = os.path.join(work, name + "-1", "pairs.json")
        if os.path.exists(pairs):
            runs = len(json.load(open(pairs))["program"])
            break
    print()
    print("ORDELINE benchmark, %s, %d cores, %s pairs per board and scale, the program (/A) and the I/O floor taking turns" % (
        datetime.date.today().isoformat(), os.cpu_count(), runs if runs is not None else "no"))
    print("wall: median (min-max) of the runs; cpu: median of user + system; sys: median system cpu;")
    print("ratios: wall, the median of the pairs' own ratios; cpu, the median cpu over the floor's")
    if runs is not None and runs < SERIES:
        print("(fewer than %d pairs: a quick look, not a series to judge the targets by)" % SERIES)
    measured = [report_board(work, name) for name in boards]
    return 0 if all(measured) else 1


if __name__ == "__main__":
    sys.exit(main())
