#!/usr/bin/env bash
# Only the host files (src/host/) reach the operating system: elsewhere in
# src/, tools/ and fuzz/ no file includes a header of it (the POSIX, Windows
# and C headers, <filesystem>, <csignal>, <clocale>), uses std::filesystem or
# calls the C library's file functions; the archive library is the archive
# reader's alone, and the test framework stays in tests/. Prints each
# breach; exit status 1 if any.
#
#   tools/check-host-includes.sh [SOURCE_ROOT]
#   tools/check-host-includes.sh --prove [SOURCE_ROOT]
#
# --prove plants one breach of each kind in a copy of the tree and fails
# unless the check fails on each, and passes on the copy as it is and on
# what the rule allows.
set -euo pipefail

if [ "${1:-}" = "--prove" ]; then
  self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
  root=$(cd "${2:-$(dirname "$0")/..}" && pwd)
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  cp -R "$root/src" "$root/tools" "$root/fuzz" "$copy/"
  mkdir -p "$copy/tests"
  failed=0
  if ! "$self" "$copy" 2>"$copy/.out"; then
    cat "$copy/.out" >&2
    echo "check-host-includes --prove: the tree as it is fails the check" >&2
    exit 1
  fi
  # FILE|LINE|EXPECTED: the line is added to the file of the copy, and the
  # check must fail (breach) or pass (allowed); the file is restored after.
  cases=(
    'src/text/text.cpp|#include <unistd.h>|breach'
    'src/listfile/list_writer.cpp|#  include <fcntl.h>|breach'
    'src/run/settings.cpp|#include <dirent.h>|breach'
    'src/forum/area_list.cpp|#include <pthread.h>|breach'
    'src/text/code_page.cpp|#include <langinfo.h>|breach'
    'src/text/code_page.cpp|#include <iconv.h>|breach'
    'src/dos/host_user.cpp|#include <pwd.h>|breach'
    'tools/forums_command.cpp|#include <sys/stat.h>|breach'
    'src/run/run.cpp|#include <malloc.h>|breach'
    'src/report/status_report.cpp|#include "errno.h"|breach'
    'fuzz/fuzz_support.h|#include <stdlib.h>|breach'
    'fuzz/area_list_fuzz.cpp|#include <filesystem>|breach'
    'src/dos/dos_path.h|#include <filesystem>|breach'
    'tools/ordeline_forums.cpp|std::filesystem::path home;|breach'
    'src/run/run.cpp|#include <csignal>|breach'
    'src/forum/forum_text.cpp|#include <clocale>|breach'
    'src/listfile/list_writer.cpp|FILE* out = std::fopen("A.LST", "wb");|breach'
    'fuzz/forum_table_fuzz.cpp|  fwrite(bytes, 1, size, out);|breach'
    'src/dos/text_file.cpp|#include <archive.h>|breach'
    'fuzz/archive_description_fuzz.cpp|#include <archive_entry.h>|breach'
    'tools/ordeline_forums.cpp|#include <gtest/gtest.h>|breach'
    'src/text/text.h|#include "gmock/gmock.h"|breach'
    'src/text/text.cpp|#include <windows.h>|breach'
    'src/run/run.cpp|#include <Windows.h>|breach'
    'src/dos/text_file.cpp|#include <winbase.h>|breach'
    'src/listing/gathering.cpp|#include <fileapi.h>|breach'
    'tools/forums_command.cpp|#include <io.h>|breach'
    'fuzz/fuzz_support.h|#include <direct.h>|breach'
    'src/run/settings.cpp|#include <process.h>|breach'
    'src/host/disk.cpp|#include <windows.h>|allowed'
    'src/host/host_path_posix.cpp|#include <io.h>|allowed'
    'src/listing/gathering.cpp|#include <thread>|allowed'
    'src/text/text.cpp|#include <mutex>|allowed'
    'tools/forums_command.cpp|#include <atomic>|allowed'
    'fuzz/fuzz_support.h|#include <condition_variable>|allowed'
    'src/host/disk.cpp|#include <unistd.h>|allowed'
    'src/host/host_path_posix.cpp|#include <filesystem>|allowed'
    'src/archive/archive_description.cpp|#include <archive_entry.h>|allowed'
    'src/text/clock.cpp|  std::snprintf(text, sizeof text, "%d", 1);|allowed'
  )
  for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    cp "$copy/$file" "$copy/.saved"
    printf '%s\n' "$line" >>"$copy/$file"
    if "$self" "$copy" >/dev/null 2>"$copy/.out"; then outcome=allowed; else outcome=breach; fi
    if [ "$outcome" = breach ] && ! grep -qF ": $file:" "$copy/.out"; then outcome="breach elsewhere"; fi
    mv "$copy/.saved" "$copy/$file"
    if [ "$outcome" != "$expected" ]; then
      echo "check-host-includes --prove: '$line' in $file: expected $expected, got $outcome" >&2
      failed=1
    fi
  done
  if [ $failed -eq 0 ]; then echo "check-host-includes --prove: ${#cases[@]} planted cases as expected"; fi
  exit $failed
fi

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

system_headers='unistd\.h|fcntl\.h|dirent\.h|pthread\.h|langinfo\.h|iconv\.h|pwd\.h|grp\.h|sys/[a-z_/]+\.h|malloc\.h|errno\.h|cerrno|signal\.h|csignal|locale\.h|clocale|time\.h|ctime|linux/[a-z_/]+\.h|stdlib\.h|stdio\.h|spawn\.h|poll\.h|termios\.h|dlfcn\.h|filesystem'
# The Windows headers, whose names Windows matches without regard to case:
# <windows.h> and the headers it gathers (the *api.h ones among them), and
# the C library's own for Windows.
windows_headers='[Ww]indows\.h|[Ww]in[a-z0-9]*\.h|[a-z]+api\.h|io\.h|direct\.h|process\.h|share\.h|conio\.h|tchar\.h|shlobj\.h|shellapi\.h|shlwapi\.h|lmcons\.h|userenv\.h|aclapi\.h|sddl\.h|accctrl\.h|ntdef\.h|bcrypt\.h|wincrypt\.h'
file_functions='\b(std::)?(fopen|freopen|fdopen|fread|fwrite|fclose|fseek|ftell|fflush|fgets|fputs|fgetc|fputc|fscanf|tmpfile|tmpnam|popen|perror)\s*\('

status=0
breach() {
  echo "$1" >&2
  status=1
}

sources() {
  grep -rnE "$1" src tools fuzz --include='*.h' --include='*.cpp' | grep -v '^src/host/' || true
}

while IFS= read -r line; do
  breach "host header outside src/host: $line"
done < <(sources "^\s*#\s*include\s*[<\"]($system_headers|$windows_headers)[>\"]")

while IFS= read -r line; do
  breach "std::filesystem outside src/host: $line"
done < <(sources 'std::filesystem\b')

while IFS= read -r line; do
  breach "C file function outside src/host: $line"
done < <(sources "$file_functions")

while IFS= read -r line; do
  breach "archive library outside the archive reader: $line"
done < <(sources '^\s*#\s*include\s*[<"]archive(_entry)?\.h[>"]' | grep -v '^src/archive/archive_description\.cpp:' || true)

while IFS= read -r line; do
  breach "test framework outside tests/: $line"
done < <(grep -rnE '^\s*#\s*include\s*[<"](gtest|gmock)/' src tools fuzz --include='*.h' --include='*.cpp' || true)

exit $status
