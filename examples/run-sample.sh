#!/usr/bin/env bash
# Runs the built program on a scratch copy of the sample board and shows
# what it wrote. Usage: examples/run-sample.sh [BUILD_DIR] [SWITCHES...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
shift || true
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ordeline-sample-XXXXXX")
cp -r "$here/board/." "$scratch/"
"$build/ordeline-forums" make "$scratch/forums.txt" "$scratch/c/BBS/FORUMS.DAT"
# The lists are kept as readable LF text; the board's own are CR LF, and a
# few entries are dated three days back so that they count as new.
recent=$(date -d '3 days ago' +%m-%d-%y)
for list in "$scratch"/c/BBS/LISTS/*.LST "$scratch"/c/BBS/AREAS/*.ARE; do
  sed -e "s/@RECENT@/$recent/" -e 's/$/\r/' "$list" > "$list.new" && mv "$list.new" "$list"
done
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
