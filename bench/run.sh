#!/usr/bin/env bash
# The maintenance benchmark: builds the program and the I/O floor (Release),
# generates three boards (bench/make_board.py), each whole and at a quarter:
#
#   full     400 lists of 480 to 495 entries (195,040 entries)
#   restore  350 lists, about 154,000 files, 4 % of the entries off-line
#            while their files are back
#   long     one list of 50,000 entries under EntryLimit = 100000 (a quarter:
#            12,500), and the same board with a 500-entry list, for memory
#
# and times `ordeline FORUMS.DAT /A` and the floor taking turns
# (bench/time_pairs.py), each run on a fresh copy of the board's home, RUNS
# pairs per board and scale, then the peak memory of the program
# (/usr/bin/time, the largest of three runs). Before the timing one run of the program is
# checked (bench/check_run.py): a board the program cannot run, or runs
# without doing its work, is reported as not measured. Then bench/report.py
# prints the figures and the targets, each "met" or "NOT met".
#
#   bench/run.sh [RUNS]        RUNS defaults to 7
#
# Environment: BENCH_BOARDS (default full,restore,long) the boards to
# measure, BENCH_DIR (default /tmp/ordeline-bench) receives the boards (a
# board whose generator and arguments have not changed is kept from the
# last run), BENCH_BUILD (default build-bench in the checkout) the build,
# BENCH_JOBS (default: the cores) the build's parallel jobs, and
# BENCH_PROGRAM, when set, names another ordeline binary to time in place of
# the one built (an older build, to compare). The exit status is 1 when a
# board could not be measured.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
work=${BENCH_DIR:-/tmp/ordeline-bench}
runs=${1:-7}
IFS=, read -r -a boards <<< "${BENCH_BOARDS:-full,restore,long}"

case "$runs" in
  ''|*[!0-9]*) echo "bench/run.sh: RUNS must be a number of pairs" >&2; exit 1 ;;
esac
for board in "${boards[@]}"; do
  case "$board" in
    full|restore|long) ;;
    *) echo "bench/run.sh: no board '$board' (BENCH_BOARDS takes full, restore and long)" >&2; exit 1 ;;
  esac
done
case "$work" in
  /tmp/*) ;;
  *) echo "bench/run.sh: BENCH_DIR must lie under /tmp" >&2; exit 1 ;;
esac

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
cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" > /dev/null
program=${BENCH_PROGRAM:-$build/program/ordeline}
floor=$build/io_floor
mkdir -p "$work"

# generate NAME ARGUMENTS...: the board WORK/NAME, made afresh unless the one
# there came from the same generator, arguments and day (dates are relative
# to the day).
generate() {
  local name=$1 dir=$work/$1
  shift
  local key
  key="$(sha256sum < "$here/make_board.py") $* $(date +%F)"
  if [ -f "$dir/generated" ] && [ "$(cat "$dir/key" 2> /dev/null)" = "$key" ]; then
    return
  fi
  rm -rf "$dir"
  python3 "$here/make_board.py" "$@" "$dir"
  echo "$key" > "$dir/key"
  touch "$dir/generated"
}

# measure NAME [--memory-only]: checks one run of the program on WORK/NAME,
# then times it with the floor, taking turns (unless memory only), and takes
# its peak memory.
measure() {
  local dir=$work/$1 memoryOnly=${2:-}
  rm -f "$dir/failure.txt" "$dir/pairs.json" "$dir/rss" "$dir"/rss.*
  local checked
  if ! checked=$(python3 "$here/check_run.py" "$dir" "$program"); then
    echo "$checked" > "$dir/failure.txt"
    echo "bench/run.sh: $1: not measured: $checked" >&2
    return
  fi
  echo "$1: $checked"
  # The two programs take turns, run by run (which goes first alternates),
  # each on a fresh copy of the board's home; the file areas (drive D:) are
  # only read. A change of load on the machine then falls on both alike,
  # and every pair gives a ratio of its own.
  if [ -z "$memoryOnly" ]; then
    python3 "$here/time_pairs.py" "$runs" "$dir" "$program" "$floor" > "$dir/pairs.json"
  fi
  # Peak resident memory: the largest of three runs, each on a fresh copy.
  local i
  for i in 1 2 3; do
    rm -rf "$dir/run" && cp -a "$dir/board" "$dir/run" && sync
    (cd "$dir/run" && /usr/bin/time -f '%M' -o "$dir/rss.$i" "$program" FORUMS.DAT /A > /dev/null)
  done
  sort -n "$dir"/rss.* | tail -1 > "$dir/rss"
  # The check the boards rely on: a run writes nothing on drive D:.
  if [ -n "$(find "$dir/files" -cnewer "$dir/generated" -print -quit)" ]; then
    echo "bench/run.sh: a run changed the file areas of $1" >&2
    exit 1
  fi
}

for board in "${boards[@]}"; do
  for scale in 1 0.25; do
    generate "$board-$scale" "$scale" --shape "$board"
    measure "$board-$scale"
  done
  if [ "$board" = long ]; then
    generate long-500 1 --shape long --entries 500
    measure long-500 --memory-only
  fi
done

python3 "$here/report.py" "$work" "${boards[@]}"
