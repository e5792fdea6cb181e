#!/usr/bin/env bash
# Lays a ready copy of the sample board in DIR: its forum data file made by
# the given ordeline-forums, its lists in CR LF, a few entries dated three
# days back so that they count as new.
#
#   packaging/sample-board.sh DIR ORDELINE_FORUMS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
forums=$2
cp -r "$root/examples/board/." "$dir/"
"$forums" make "$dir/forums.txt" "$dir/c/BBS/FORUMS.DAT"
recent=$(date -d '3 days ago' +%m-%d-%y)
for list in "$dir"/c/BBS/LISTS/*.LST "$dir"/c/BBS/AREAS/*.ARE; do
  sed -e "s/@RECENT@/$recent/" -e 's/$/\r/' "$list" > "$list.new" && mv "$list.new" "$list"
done
