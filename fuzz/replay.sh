#!/usr/bin/env bash
# Builds every fuzz target and runs each input of its corpus once
# (-runs=0); fails on any crash, sanitizer report or broken invariant, and
# when a target has no corpus or a corpus no target.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz/build.sh
passed=0
failed=0
for source in fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  corpus=fuzz/corpus/$target
  if [ -z "$(ls -A "$corpus" 2>/dev/null)" ]; then
    echo "fuzz/replay.sh: $target has no corpus in $corpus" >&2
    failed=$((failed + 1))
    continue
  fi
  log=$(mktemp)
  # A target's own flags (its memory limit), as fuzz/run.sh gives them.
  flags=()
  # shellcheck disable=SC2207
  if [ -f "fuzz/$target.flags" ]; then flags=($(cat "fuzz/$target.flags")); fi
  if "${ORDELINE_FUZZ_BUILD_DIR:-build-fuzz}/$target" "${flags[@]}" -runs=0 "$corpus" >"$log" 2>&1; then
    echo "fuzz/replay.sh: $target: $(ls "$corpus" | wc -l) inputs replayed, no finding"
    passed=$((passed + 1))
  else
    cat "$log" >&2
    echo "fuzz/replay.sh: $target FAILED" >&2
    failed=$((failed + 1))
  fi
  rm -f "$log"
done
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  if [ ! -f "fuzz/$name.cpp" ]; then
    echo "fuzz/replay.sh: corpus $corpus has no fuzz target" >&2
    failed=$((failed + 1))
  fi
done
# One line per target replayed; the closing count is the targets'.
echo "replay: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
