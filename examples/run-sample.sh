#!/usr/bin/env bash
# Runs the built program on a scratch copy of the sample board and shows
# what it wrote. Usage: examples/run-sample.sh [BUILD_DIR] [SWITCHES...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
shift || true
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ordeline-sample-XXXXXX")
"$here/../packaging/sample-board.sh" "$scratch" "$build/ordeline-forums"
cd "$scratch"
"$build/ordeline" 'C:\BBS\FORUMS.DAT' "$@"
show() {
  echo
  echo "==== $1"
  iconv -f CP437 -t UTF-8 "$1" | tr -d '\r'
}
for file in c/BBS/REPORTS/ORDELINE.TXT c/BBS/REPORTS/NEWFILES.DAT c/BBS/LISTS/*.LST; do
  if [ -f "$file" ]; then show "$file"; fi
done
echo
echo "(the scratch copy is in $scratch)"
