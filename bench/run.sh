#!/usr/bin/env bash
# The maintenance benchmark: builds the program and the I/O floor (Release),
# generates the largest board at scale 1 and at 0.25, and times
# `ordeline FORUMS.DAT /A` and the floor taking turns, each run on a fresh
# copy of the board (medians of RUNS runs of each), then the peak memory of
# the program.
#
#   bench/run.sh [RUNS]        RUNS defaults to 7
#
# Environment: BENCH_DIR (default /tmp/ordeline-bench) receives the boards,
# BENCH_BUILD (default build-bench in the checkout) the build, and
# BENCH_PROGRAM, when set, names another ordeline binary to time in place of
# the one built (an older build, to compare).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
work=${BENCH_DIR:-/tmp/ordeline-bench}
runs=${1:-7}
scales=(1 0.25)

missing=()
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench/run.sh: needs the Debian packages: ${missing[*]}" >&2
    exit 1
  fi
  apt-get install -y "${missing[@]}" > /dev/null || { apt-get update > /dev/null && apt-get install -y "${missing[@]}" > /dev/null; }
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$(nproc)" > /dev/null
program=${BENCH_PROGRAM:-$build/program/ordeline}
floor=$build/io_floor

case "$work" in
  /tmp/*) ;;
  *) echo "bench/run.sh: BENCH_DIR must lie under /tmp" >&2; exit 1 ;;
esac
mkdir -p "$work"

for scale in "${scales[@]}"; do
  dir=$work/scale-$scale
  rm -rf "$dir"
  python3 "$here/make_board.py" "$scale" "$dir"
  touch "$dir/generated"
  # The two programs take turns, run by run (which goes first alternates),
  # each on a fresh copy of the board's home; the file areas (drive D:) are
  # only read. A change of load on the machine then falls on both alike,
  # and every pair gives a ratio of its own.
  python3 "$here/time_pairs.py" "$runs" "$dir" "$program" "$floor" > "$dir/pairs.json"
  # Peak resident memory: the largest of three runs, each on a fresh copy.
  for i in 1 2 3; do
    rm -rf "$dir/run" && cp -a "$dir/board" "$dir/run" && sync
    (cd "$dir/run" && /usr/bin/time -f '%M' -o "$dir/rss.$i" "$program" FORUMS.DAT /A > /dev/null)
  done
  sort -n "$dir"/rss.* | tail -1 > "$dir/rss"
  # The check the board relies on: a run writes nothing on drive D:.
  if [ -n "$(find "$dir/files" -cnewer "$dir/generated" -print -quit)" ]; then
    echo "bench/run.sh: a run changed the file areas of scale $scale" >&2
    exit 1
  fi
done

python3 - "$work" "${scales[@]}" <<'EOF'
import datetime, json, os, statistics, sys
work, scales = sys.argv[1], sys.argv[2:]
rows = {}
for scale in scales:
    d = os.path.join(work, "scale-" + scale)
    board = json.load(open(os.path.join(d, "board.json")))
    pairs = json.load(open(os.path.join(d, "pairs.json")))
    rss = int(open(os.path.join(d, "rss")).read()) / 1024.0
    rows[scale] = (board, pairs, rss)

def summary(runs, key):
    values = [run[key] for run in runs]
    return statistics.median(values), min(values), max(values)

print()
print("ORDELINE benchmark, %s, %d cores, %d runs of each, taking turns" % (
    datetime.date.today().isoformat(), os.cpu_count(), len(rows[scales[0]][1]["program"])))
print("wall: median (min-max); cpu: median user + system; ratio: median of the pairs' own ratios")
print("%-5s %7s | %7s %11s %6s | %7s %11s %6s | %5s %5s | %8s" % (
    "scale", "entries", "ordeline", "(min-max)", "cpu", "floor", "(min-max)", "cpu", "ratio", "cpu", "peak RSS"))
medians = {}
for scale in scales:
    board, pairs, rss = rows[scale]
    p, f = pairs["program"], pairs["floor"]
    pw, fw = summary(p, "wall"), summary(f, "wall")
    pc, fc = summary(p, "cpu")[0], summary(f, "cpu")[0]
    ratio = statistics.median(a["wall"] / b["wall"] for a, b in zip(p, f))
    cpuRatio = statistics.median(a["cpu"] / b["cpu"] for a, b in zip(p, f))
    pu = statistics.median(run["user"] for run in p)
    medians[scale] = (pw[0], pc, ratio, cpuRatio, rss, board["entries"], pu, fw[0], fc)
    print("%-5s %7d | %7.3fs %4.2f-%5.2fs %5.2fs | %7.3fs %4.2f-%5.2fs %5.2fs | %4.2fx %4.2fx | %4.1f MiB" % (
        scale, board["entries"], pw[0], pw[1], pw[2], pc, fw[0], fw[1], fw[2], fc, ratio, cpuRatio, rss))

full, quarter = medians.get("1"), medians.get("0.25")
if full and quarter:
    size = full[5] / quarter[5]
    growth, cpuGrowth, userGrowth = full[0] / quarter[0], full[1] / quarter[1], full[6] / quarter[6]
    floorGrowth, floorCpuGrowth = full[7] / quarter[7], full[8] / quarter[8]
    print()
    print("board size, full / quarter:  %.2fx entries" % size)
    print("ordeline, full / quarter: wall %.2fx, cpu %.2fx, user cpu %.2fx (linear: %.2fx)" % (
        growth, cpuGrowth, userGrowth, size))
    print("floor,    full / quarter: wall %.2fx, cpu %.2fx" % (floorGrowth, floorCpuGrowth))
    print("peak RSS growth, quarter to full: %+.1f MiB" % (full[4] - quarter[4]))
    print()
    def verdict(ok):
        return "met" if ok else "MISSED"
    print("target  time <= 1.5x floor at full scale:   %.2fx  %s" % (full[2], verdict(full[2] <= 1.5)))
    print("target  peak RSS < 16 MiB:                   %.1f MiB  %s" % (full[4], verdict(max(full[4], quarter[4]) < 16)))
    print("target  RSS growth < 2 MiB:                  %+.1f MiB  %s" % (full[4] - quarter[4], verdict(full[4] - quarter[4] < 2)))
    # Linear at most. The kernel's share grows faster than the board on this
    # file system, the floor's too; so the program's own work (user CPU) is
    # held to the board's growth and its wall time to the floor's.
    ownShare = userGrowth / size
    againstFloor = growth / floorGrowth
    print("target  time at most linear in the board:    user cpu %.2f of linear, wall %.2f of the floor's growth  %s" % (
        ownShare, againstFloor, verdict(ownShare <= 1.15 and againstFloor <= 1.15)))
EOF
