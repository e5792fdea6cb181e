#!/usr/bin/env bash
# No file of src/ runs over 500 lines (as wc -l counts them): a longer one
# holds more than one concept. Prints each such file and its count; exit
# status 1 if any.
#
#   tools/check-file-lines.sh [SOURCE_ROOT]
#   tools/check-file-lines.sh --prove [SOURCE_ROOT]
#
# --prove grows files of a copy of the tree to a given length and fails
# unless the check names each that is too long and says nothing more of
# the others. It compares with the copy as it is, so that it proves the
# check on a tree that still has a long file elsewhere.
set -euo pipefail

limit=500

if [ "${1:-}" = "--prove" ]; then
  here=$(cd "$(dirname "$0")" && pwd)
  source "$here/prove_support.sh"
  prove_copy check-file-lines "$here/$(basename "$0")" "$(cd "${2:-$here/..}" && pwd)"
  # FILE|LINES|EXPECTED: the file of the copy is grown (or made) to LINES
  # lines, and the check must name it (breach) or leave its output as it
  # was (allowed); the file is restored after.
  cases=(
    'src/text/text.cpp|501|breach'
    'src/forum/forum_text.h|501|breach'
    'src/run/run.cpp|1200|breach'
    'src/host/extra_posix.cpp|501|breach'
    'src/new/new_thing.cpp|501|breach'
    'src/text/text.cpp|500|allowed'
    'src/listing/gathering.h|500|allowed'
    'src/dos/new_thing.cpp|500|allowed'
  )
  failed=0
  for entry in "${cases[@]}"; do
    IFS='|' read -r file lines expected <<<"$entry"
    made=0
    if [ -e "$copy/$file" ]; then cp "$copy/$file" "$copy/.saved"; else made=1; mkdir -p "$(dirname "$copy/$file")"; fi
    touch "$copy/$file"
    have=$(wc -l <"$copy/$file")
    if [ "$have" -gt "$lines" ]; then head -n "$lines" "$copy/$file" >"$copy/.cut" && mv "$copy/.cut" "$copy/$file"; fi
    while [ "$(wc -l <"$copy/$file")" -lt "$lines" ]; do echo "// more" >>"$copy/$file"; done
    got=$(prove_outcome "$file: $lines lines")
    if [ $made -eq 1 ]; then rm "$copy/$file"; rmdir "$(dirname "$copy/$file")" 2>/dev/null || true; else mv "$copy/.saved" "$copy/$file"; fi
    if [ "$got" != "$expected" ]; then
      echo "check-file-lines --prove: $file at $lines lines: expected $expected, got $got" >&2
      failed=1
    fi
  done
  if [ $failed -eq 0 ]; then echo "check-file-lines --prove: ${#cases[@]} planted cases as expected"; fi
  exit $failed
fi

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

status=0
while IFS= read -r -d '' file; do
  lines=$(wc -l <"$file")
  if [ "$lines" -gt $limit ]; then
    echo "$file: $lines lines, over $limit" >&2
    status=1
  fi
done < <(find src -type f -print0 | sort -z)
exit $status
