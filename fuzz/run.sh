#!/usr/bin/env bash
# Fuzzes one target for a while, starting from its corpus in fuzz/corpus/.
# Usage: fuzz/run.sh TARGET SECONDS [JOBS]
#   TARGET   a fuzz/*_fuzz.cpp name without .cpp (e.g. forum_table_fuzz)
#   SECONDS  how long to fuzz (-max_total_time)
#   JOBS     parallel fuzzing processes (default 1; more uses -fork)
# A target's fuzz/TARGET.flags, where there is one, adds its own flags.
# New inputs go to a scratch corpus outside the repository,
# ${ORDELINE_FUZZ_SCRATCH:-${TMPDIR:-/tmp}/ordeline-fuzz}/TARGET/corpus, and
# crashing inputs to .../TARGET/artifacts. With MERGE=1 the inputs that add
# coverage are merged into fuzz/corpus/TARGET afterwards. Any further
# libFuzzer flags can be given in FUZZ_FLAGS.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  sed -n '2,13p' "$0" >&2
  exit 2
fi
target=$1
seconds=$2
jobs=${3:-1}
if [ ! -f "fuzz/$target.cpp" ]; then
  echo "fuzz/run.sh: no fuzz target $target (see fuzz/*_fuzz.cpp)" >&2
  exit 2
fi
fuzz/build.sh "$target"
build=${ORDELINE_FUZZ_BUILD_DIR:-build-fuzz}
case $build in /*) binary=$build/$target ;; *) binary=$root/$build/$target ;; esac

seeds=fuzz/corpus/$target
mkdir -p "$seeds"
scratch=${ORDELINE_FUZZ_SCRATCH:-${TMPDIR:-/tmp}/ordeline-fuzz}/$target
mkdir -p "$scratch/corpus" "$scratch/artifacts"
flags=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$scratch/artifacts/")
if [ "$jobs" -gt 1 ]; then flags+=(-fork="$jobs"); fi
# A target's own libFuzzer flags (its memory limit), from fuzz/TARGET.flags.
# shellcheck disable=SC2207
if [ -f "fuzz/$target.flags" ]; then flags+=($(cat "fuzz/$target.flags")); fi
# shellcheck disable=SC2206
extra=(${FUZZ_FLAGS:-})
echo "fuzz/run.sh: $target for ${seconds}s, $jobs job(s); new inputs in $scratch/corpus, crashes in $scratch/artifacts"
status=0
# Run in the scratch folder: libFuzzer's own files (logs, fork mode's) land there.
(cd "$scratch" && "$binary" "${flags[@]}" "${extra[@]}" corpus "$root/$seeds") || status=$?
if [ "${MERGE:-0}" = 1 ]; then
  "$binary" -merge=1 "$seeds" "$scratch/corpus"
fi
exit "$status"
