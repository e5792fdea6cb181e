#!/usr/bin/env bash
# Compares two builds of the program on whole boards: every file they leave,
# their output, their exit status and their file-system calls.
#
#   bench/same_output.sh OLD_BUILD_DIR NEW_BUILD_DIR
#
# Each build directory holds `ordeline` (and the new one `ordeline-forums`).
# Boards are made under SAME_OUTPUT_DIR (default /tmp/ordeline-same-output).
# Run as root to compare a full disk too (a small tmpfs). Exit status 1 when
# anything differs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ne 2 ]; then
  echo "usage: bench/same_output.sh OLD_BUILD_DIR NEW_BUILD_DIR" >&2
  exit 2
fi
old=$(cd "$1" && pwd)/ordeline
new=$(cd "$2" && pwd)/ordeline
for program in "$old" "$new"; do
  [ -x "$program" ] || { echo "bench/same_output.sh: no program $program" >&2; exit 2; }
done
command -v strace > /dev/null || { echo "bench/same_output.sh: strace is needed" >&2; exit 2; }
exec python3 "$here/same_output.py" "$old" "$new" "${SAME_OUTPUT_DIR:-/tmp/ordeline-same-output}"
