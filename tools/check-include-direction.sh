#!/usr/bin/env bash
# Every include of src/ points down: a folder includes its own headers and
# those of the folders below it, by the table here. Prints each include
# against the table; exit status 1 if any. A folder with no files in it
# (one left behind by a move) is no folder of the tree.
#
#   tools/check-include-direction.sh [SOURCE_ROOT]
#   tools/check-include-direction.sh --prove [SOURCE_ROOT]
#
# --prove plants one include of each kind in a copy of the tree and fails
# unless the check names each breach at its line and says nothing more of
# what the table allows. It compares with the copy as it is, so that it
# proves the check on a tree that still breaks the table elsewhere.
set -euo pipefail

if [ "${1:-}" = "--prove" ]; then
  here=$(cd "$(dirname "$0")" && pwd)
  source "$here/prove_support.sh"
  prove_copy check-include-direction "$here/$(basename "$0")" "$(cd "${2:-$here/..}" && pwd)"
  failed=0
  # FILE|LINE|EXPECTED: the line is added to the file of the copy, and the
  # check must name it (breach) or pass it (allowed); the file is restored after.
  cases=(
    'src/text/text.cpp|#include "host/disk.h"|breach'
    'src/text/ascii.h|#include "dos/console.h"|breach'
    'src/host/disk.cpp|#include "dos/dos_path.h"|breach'
    'src/dos/dos_path.cpp|#include "listing/gathering.h"|breach'
    'src/listing/gathering.cpp|#include "archive/archive_description.h"|breach'
    'src/archive/archive_description.cpp|#include "listfile/list_writer.h"|breach'
    'src/report/status_report.cpp|#include "host/disk.h"|breach'
    'src/report/status_report.cpp|#include "listing/gathering.h"|breach'
    'src/forum/forum_table.cpp|#  include "host/board_root.h"|breach'
    'src/forum/forum_table.h|#include "report/status_report.h"|breach'
    'src/listfile/list_writer.cpp|#include "forum/forum_table.h"|breach'
    'src/listfile/list_writer.cpp|#include "host/disk.h"|breach'
    'src/listfile/list_writer.h|#include "run/settings.h"|breach'
    'src/text/text.cpp|#include "text/ascii.h"|allowed'
    'src/text/text.cpp|#include <string>|allowed'
    'src/host/disk.cpp|#include "text/text.h"|allowed'
    'src/dos/dos_path.cpp|#include "host/disk.h"|allowed'
    'src/archive/archive_description.cpp|#include "dos/text_file.h"|allowed'
    'src/report/status_report.cpp|#include "dos/text_file.h"|allowed'
    'src/forum/forum_table.cpp|#include "dos/text_file.h"|allowed'
    'src/listfile/list_writer.cpp|#include "archive/archive_description.h"|allowed'
    'src/listfile/list_writer.cpp|#include "report/status_report.h"|allowed'
    'src/run/run.cpp|#include "host/board_root.h"|allowed'
    'src/run/run.cpp|#include "forum/forum_table.h"|allowed'
    'src/run/run.cpp|// #include "forum/forum_table.h" in a comment|allowed'
  )
  for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    cp "$copy/$file" "$copy/.saved"
    printf '%s\n' "$line" >>"$copy/$file"
    got=$(prove_outcome "$file:$(wc -l <"$copy/$file"): ")
    mv "$copy/.saved" "$copy/$file"
    if [ "$got" != "$expected" ]; then
      echo "check-include-direction --prove: '$line' in $file: expected $expected, got $got" >&2
      failed=1
    fi
  done
  # A folder the table does not name breaks it; an empty one is passed over.
  mkdir "$copy/src/extra"
  printf '#include "text/text.h"\n' >"$copy/src/extra/extra.cpp"
  got=$(prove_outcome "src/extra: ")
  rm -r "$copy/src/extra"
  if [ "$got" != breach ]; then
    echo "check-include-direction --prove: a folder the table does not name: expected breach, got $got" >&2
    failed=1
  fi
  mkdir "$copy/src/empty"
  got=$(prove_outcome "")
  rmdir "$copy/src/empty"
  if [ "$got" != allowed ]; then
    echo "check-include-direction --prove: an empty folder: expected allowed, got $got" >&2
    failed=1
  fi
  if [ $failed -eq 0 ]; then echo "check-include-direction --prove: $((${#cases[@]} + 2)) planted cases as expected"; fi
  exit $failed
fi

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# A folder and what it may include besides itself.
declare -A below=(
  [text]=""
  [host]="text"
  [dos]="host text"
  [listing]="dos host text"
  [archive]="dos host text"
  [report]="dos text"
  [forum]="dos text"
  [listfile]="report listing archive dos text"
  [run]="listfile forum report listing archive dos host text"
)

status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "$(find "$dir" -type f -print -quit)" ]; then continue; fi
  if [ -z "${below[$folder]+set}" ]; then
    echo "src/$folder: a folder the include table does not name" >&2
    status=1
    continue
  fi
  allowed=" $folder ${below[$folder]} "
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^\s*#\s*include\s*"([a-z_]+)\/.*/\1/' <<< "$text")
    case "$allowed" in
      *" $target "*) ;;
      *) echo "$file:$line: $folder includes $target: $text" >&2; status=1 ;;
    esac
  done < <(grep -rnE '^\s*#\s*include\s*"[a-z_]+/' "src/$folder" --include='*.h' --include='*.cpp' || true)
done
exit $status
