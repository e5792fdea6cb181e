#!/usr/bin/env bash
# Only the host files (src/host/) reach the operating system: elsewhere in
# src/ no file includes a header of it, nor calls the C library's file
# functions; the archive library is the archive reader's alone, and the
# test framework stays in tests/. Prints each breach; exit status 1 if any.
#
#   tools/check-host-includes.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

system_headers='unistd\.h|fcntl\.h|dirent\.h|pthread\.h|langinfo\.h|iconv\.h|pwd\.h|grp\.h|sys/[a-z_/]+\.h|malloc\.h|errno\.h|cerrno|signal\.h|csignal|locale\.h|clocale|time\.h|ctime|linux/[a-z_/]+\.h'
file_functions='\b(std::)?(fopen|freopen|fread|fwrite|fclose|fseek|ftell|fflush|fgets|fputs|tmpfile|popen|perror)\s*\('

status=0
breach() {
  echo "$1" >&2
  status=1
}

while IFS= read -r line; do
  breach "host header outside src/host: $line"
done < <(grep -rnE "^\s*#\s*include\s*<($system_headers)>" src --include='*.h' --include='*.cpp' | grep -v '^src/host/' || true)

while IFS= read -r line; do
  breach "C file function outside src/host: $line"
done < <(grep -rnE "$file_functions" src --include='*.h' --include='*.cpp' | grep -v '^src/host/' || true)

while IFS= read -r line; do
  breach "archive library outside the archive reader: $line"
done < <(grep -rnE '^\s*#\s*include\s*<archive(_entry)?\.h>' src --include='*.h' --include='*.cpp' |
           grep -v '^src/platform/archive_description\.cpp:' || true)

while IFS= read -r line; do
  breach "test framework outside tests/: $line"
done < <(grep -rnE '^\s*#\s*include\s*[<"](gtest|gmock)/' src tools fuzz --include='*.h' --include='*.cpp' || true)

exit $status
