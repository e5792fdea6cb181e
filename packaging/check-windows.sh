#!/usr/bin/env bash
# Checks a Windows cross build (cmake/toolchains/mingw-w64-x86_64.cmake)
# against the native build:
#
# 1. both programs are 64-bit Windows programs that need no DLL but the
#    system's;
# 2. the sample board ends the same, byte for byte (the run's date and time
#    masked), under the native build and under the Windows build run by
#    Wine, with each of a night's switches: once on the board as it is, its
#    Drive line mapping C: to the folder c/, and once copied onto the real
#    C: of a Wine prefix of its own (drive_c), with no Drive line;
# 3. cpack makes ordeline-VERSION-win64.zip with exactly the release's
#    files, its README in CR LF, its programs without debugging symbols.
#
#   packaging/check-windows.sh NATIVE_BUILD WINDOWS_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ordeline-windows-XXXXXX")
# The Wine prefix of the runs on C:, beside the build's own.
cprefix=$windows/check-windows-wine
stop_servers() {
  "$root/cmake/wine-server.sh" "$windows/wine" stop
  "$root/cmake/wine-server.sh" "$cprefix" stop
}
trap 'stop_servers; rm -rf "$work"' EXIT
fail() { echo "check-windows: $*" >&2; exit 1; }
objdump=x86_64-w64-mingw32-objdump

# 1. The programs.
for program in ordeline ordeline-forums; do
  exe=$windows/$program.exe
  [ -f "$exe" ] || fail "$windows has no $program.exe"
  format=$($objdump -f "$exe" | sed -n 's/.*file format //p')
  [ "$format" = pei-x86-64 ] || fail "$exe is built as '$format', not for 64-bit Windows"
  [ -x "$windows/emulated/$program" ] || fail "$windows is no cross build: it has no emulated/$program"
  dlls=$($objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | LC_ALL=C sort | paste -sd ' ')
  for dll in $dlls; do
    case $dll in
      kernel32.dll | advapi32.dll | bcrypt.dll | msvcrt.dll | user32.dll | shell32.dll | ole32.dll | userenv.dll | ntdll.dll) ;;
      *) fail "$program.exe needs $dll, which Windows does not have: $dlls" ;;
    esac
  done
done
"$root/cmake/wine-server.sh" "$windows/wine" start
"$root/cmake/wine-server.sh" "$cprefix" start

# 2. The sample board.
. "$root/packaging/board-outcome.sh"
sample_template "$work" "$native" "$windows/emulated/ordeline-forums" Windows

# What a run leaves: its status, its console (host paths masked: the
# native run writes /tmp/..., the Windows run Z:\tmp\... or C:\...) and
# every file of the board's drive C: under BBS.
outcome() { board_outcome "$work" "$1" "$2" "$3/BBS" "$4" "${@:5}"; }
board=$work/board
lay_board() {
  rm -rf "$board"
  cp -a "$work/template" "$board"
}
native_run() { LC_ALL=C "$native/ordeline" "$@"; }
windows_run() { LC_ALL=C "$windows/emulated/ordeline" "$@"; }
c_run() { LC_ALL=C "$root/cmake/wine-run.sh" "$cprefix" "$windows/ordeline.exe" "$@"; }
# The board on the prefix's C: has the home C:\ and no Drive line.
drive_c=$cprefix/drive_c
lay_drive_c() {
  rm -rf "$drive_c/BBS" "$drive_c/ORDELINE.CFG" "$drive_c/ORDELINE.LCK"
  cp -a "$work/template/c/BBS" "$drive_c/BBS"
  grep -v '^Drive ' "$work/template/ORDELINE.CFG" > "$drive_c/ORDELINE.CFG"
}
# The Windows runs leave their lock file in the home (a dry run makes
# none), and change no other file outside drive C:.
home_files() { (cd "$1" && find . -maxdepth 1 -type f ! -name ORDELINE.LCK | LC_ALL=C sort | xargs md5sum); }
runs=0
for switches in "" "/A" "/D /A" "/S" "--dry-run /D /A"; do
  read -r -a words <<< "$switches"
  runs=$((runs + 1))
  lay_board
  outcome native_run "$board" "$board/c" "$board/c" "${words[@]}" > "$work/native-$runs.txt"
  grep -q "File was sorted" "$work/native-$runs.txt" || fail "the native run with '$switches' sorted no list"
  lay_board
  outcome windows_run "$board" "$board/c" "Z:${board//\//\\}\\c" "${words[@]}" > "$work/windows-$runs.txt"
  cmp -s "$work/native-$runs.txt" "$work/windows-$runs.txt" ||
    fail "with '$switches' the Windows run differs:"$'\n'"$(diff -a "$work/native-$runs.txt" "$work/windows-$runs.txt" | head -40)"
  [ "$(home_files "$board")" = "$(home_files "$work/template")" ] || fail "with '$switches' the Windows run changed a file of the home"
  if [[ $switches == --dry-run* ]]; then
    [ ! -e "$board/ORDELINE.LCK" ] || fail "with '$switches' the Windows dry run made ORDELINE.LCK in the home"
  else
    [ -f "$board/ORDELINE.LCK" ] || fail "with '$switches' the Windows run left no ORDELINE.LCK in the home"
  fi
  lay_drive_c
  outcome c_run "$drive_c" "$drive_c" 'C:' "${words[@]}" > "$work/drive-c-$runs.txt"
  cmp -s "$work/native-$runs.txt" "$work/drive-c-$runs.txt" ||
    fail "with '$switches' the Windows run on C: without Drive lines differs:"$'\n'"$(diff -a "$work/native-$runs.txt" "$work/drive-c-$runs.txt" | head -40)"
done

# 3. The release zip.
rm -f "$windows"/ordeline-*-win64.zip
(cd "$windows" && cpack > "$work/cpack.log" 2>&1) || fail "cpack failed in $windows:"$'\n'"$(cat "$work/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
zip=$windows/ordeline-$version-win64.zip
[ -f "$zip" ] || fail "cpack made no $(basename "$zip")"
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip") || fail "the zip does not unpack"
folder=ordeline-$version-win64
expected="$folder/LICENSE.txt
$folder/ORDELINE.CFG.example
$folder/README-windows.txt
$folder/ordeline-forums.exe
$folder/ordeline-forums.html
$folder/ordeline.exe
$folder/ordeline.html"
held=$(cd "$work/unzipped" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$held" = "$expected" ] || fail "the zip holds:"$'\n'"$held"
unzipped=$work/unzipped/$folder
cmp -s "$unzipped/README-windows.txt" "$root/packaging/README-windows.txt" || fail "the zip's README is not packaging/README-windows.txt"
[ "$(tr -cd '\n' < "$unzipped/README-windows.txt" | wc -c)" = "$(tr -cd '\r' < "$unzipped/README-windows.txt" | wc -c)" ] ||
  fail "README-windows.txt has other line ends than CR LF"
grep -q 'schtasks /create' "$unzipped/README-windows.txt" || fail "README-windows.txt has no Task Scheduler example"
cmp -s "$unzipped/ORDELINE.CFG.example" "$root/examples/ORDELINE.CFG.example" || fail "the zip's settings file is not the example"
grep -q 'Expat\|MIT\|Permission is hereby granted' "$unzipped/LICENSE.txt" || fail "LICENSE.txt does not hold ORDELINE's licence"
for library in libarchive liblzma zlib mingw-w64; do
  grep -q "==== $library" "$unzipped/LICENSE.txt" || fail "LICENSE.txt lacks the licence of $library"
done
for page in ordeline ordeline-forums; do
  grep -q '<h2>SYNOPSIS' "$unzipped/$page.html" || fail "$page.html has no synopsis"
done
for program in ordeline ordeline-forums; do
  ! $objdump -h "$unzipped/$program.exe" | grep -q '\.debug_info' || fail "the zip's $program.exe keeps its debugging symbols"
  help=$("$root/cmake/wine-run.sh" "$windows/wine" "$unzipped/$program.exe" --help 2>&1) || fail "the zip's $program.exe --help failed"
  [ "$help" = "$("$native/$program" --help 2>&1)" ] || fail "the zip's $program.exe shows another help text:"$'\n'"$help"
done
echo "check-windows: the sample board ends the same under both builds, with Drive lines and on C: without; $(basename "$zip") holds the release"
