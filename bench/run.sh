#!/usr/bin/env bash
# The maintenance benchmark: builds the program and the I/O floor (Release),
# generates the largest board at scale 1 and at 0.25, and times
# `ordeline FORUMS.DAT /A` and the floor on a fresh copy of the board for
# every run (median of RUNS), then the peak memory of the program.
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
command -v hyperfine > /dev/null || missing+=(hyperfine)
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
  # A fresh copy of the board's home for every run; the file areas (drive
  # D:) are only read. sync so that no run pays for the copy's writes.
  fresh="rm -rf '$dir/run' && cp -a '$dir/board' '$dir/run' && sync"
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$fresh" \
    --export-json "$dir/ordeline.json" -n "ordeline scale $scale" \
    "cd '$dir/run' && '$program' FORUMS.DAT /A"
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$fresh" \
    --export-json "$dir/floor.json" -n "floor scale $scale" \
    "cd '$dir/run' && '$floor' '$dir/manifest.txt'"
  # Peak resident memory: the largest of three runs, each on a fresh copy.
  for i in 1 2 3; do
    eval "$fresh"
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
import datetime, json, os, sys
work, scales = sys.argv[1], sys.argv[2:]
rows = {}
for scale in scales:
    d = os.path.join(work, "scale-" + scale)
    board = json.load(open(os.path.join(d, "board.json")))
    program = json.load(open(os.path.join(d, "ordeline.json")))["results"][0]
    floor = json.load(open(os.path.join(d, "floor.json")))["results"][0]
    rss = int(open(os.path.join(d, "rss")).read()) / 1024.0
    rows[scale] = (board, program, floor, rss)

def cpu(result):
    return result["user"] + result["system"]

print()
print("ORDELINE benchmark, %s, %d cores" % (datetime.date.today().isoformat(), os.cpu_count()))
print("wall time: median of the runs (min-max); cpu: mean user + system")
print("%-5s %6s %5s %7s %7s | %7s %11s %6s | %7s %11s %6s | %5s %5s | %8s" % (
    "scale", "forums", "lists", "entries", "files", "ordeline", "(min-max)", "cpu", "floor", "(min-max)", "cpu",
    "ratio", "cpu", "peak RSS"))
for scale in scales:
    board, program, floor, rss = rows[scale]
    print("%-5s %6d %5d %7d %7d | %7.3fs %4.2f-%5.2fs %5.2fs | %7.3fs %4.2f-%5.2fs %5.2fs | %4.2fx %4.2fx | %4.1f MiB" % (
        scale, board["forums"], board["lists"], board["entries"], board["files"],
        program["median"], program["min"], program["max"], cpu(program),
        floor["median"], floor["min"], floor["max"], cpu(floor),
        program["median"] / floor["median"], cpu(program) / cpu(floor), rss))

full, quarter = rows.get("1"), rows.get("0.25")
if full and quarter:
    size = full[0]["entries"] / quarter[0]["entries"]
    growth = full[1]["median"] / quarter[1]["median"]
    cpuGrowth = cpu(full[1]) / cpu(quarter[1])
    ratio = full[1]["median"] / full[2]["median"]
    print()
    print("board size, full / quarter:  %.2fx entries" % size)
    print("ordeline, full / quarter: wall %.2fx, cpu %.2fx (linear: %.2fx)" % (growth, cpuGrowth, size))
    print("peak RSS growth, quarter to full: %+.1f MiB" % (full[3] - quarter[3]))
    print()
    def verdict(ok):
        return "met" if ok else "MISSED"
    print("target  time <= 1.5x floor at full scale:   %.2fx  %s" % (ratio, verdict(ratio <= 1.5)))
    print("target  peak RSS < 16 MiB:                   %.1f MiB  %s" % (full[3], verdict(max(full[3], quarter[3]) < 16)))
    print("target  RSS growth < 2 MiB:                  %+.1f MiB  %s" % (full[3] - quarter[3], verdict(full[3] - quarter[3] < 2)))
    # Linear at most: a fixed share (start-up, waits for the disk) makes the
    # wall time grow less than the board; more than linear is a fault.
    worst = max(growth, cpuGrowth) / size
    print("target  time at most linear in the board:    %.2f of linear  %s" % (worst, verdict(worst <= 1.15)))
EOF
