#!/usr/bin/env bash
# Makes the seed corpus of archive_description_fuzz anew with libarchive's
# writer (fuzz/make_archive_seeds.cpp), in fuzz/corpus/archive_description_fuzz/.
# Usage: fuzz/make_archive_seeds.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j 4 --target make_archive_seeds
corpus=fuzz/corpus/archive_description_fuzz
mkdir -p "$corpus"
"$build/make_archive_seeds" "$corpus"
echo "fuzz/make_archive_seeds.sh: $(ls "$corpus" | wc -l) seeds in $corpus"
