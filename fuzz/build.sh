#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan (the library
# instrumented too) into build-fuzz/, or $ORDELINE_FUZZ_BUILD_DIR.
# Usage: fuzz/build.sh [TARGET...]   (no target: all of them)
# Several scripts may build at once: the build directory is locked.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORDELINE_FUZZ_BUILD_DIR:-build-fuzz}
mkdir -p "$build"
exec 9>"$build/.lock"
flock 9
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORDELINE_FUZZ=ON -DORDELINE_TESTS=OFF >/dev/null
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do targets+=(--target "$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j "${ORDELINE_FUZZ_BUILD_JOBS:-8}" "${targets[@]}"
