#!/usr/bin/env bash
# Checks an ARM64 cross build against a native build of the same tree:
#
# 1. The sample board, run by each build's programs (the ARM64 ones through
#    the emulator, BUILD/emulated/), ends the same, byte for byte, with the
#    run's own dates and times masked: every file of the board, the console
#    output and the exit status, for each set of switches below.
# 2. The arm64 Debian package holds the native package's files, its programs
#    are stripped ARM64 programs, and its Depends name the native package's
#    libraries, found by dpkg-shlibdeps among the arm64 packages.
#
# The arm64 package cannot be installed on this machine;
# packaging/check-install.sh installs and checks the native build's.
#
#   packaging/check-arm64.sh NATIVE_BUILD ARM64_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "$1" && pwd)
arm64=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ordeline-arm64-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "check-arm64: $*" >&2; exit 1; }

for program in ordeline ordeline-forums; do
  machine=$(readelf -h "$arm64/$program" | sed -n 's/^ *Machine: *//p')
  [ "$machine" = AArch64 ] || fail "$arm64/$program is built for '$machine', not AArch64"
  [ -x "$arm64/emulated/$program" ] || fail "$arm64 is no cross build: it has no emulated/$program"
done

# 1. Both builds on the same board at the same path, one after the other, so
# that only the clock can tell them apart. The board is laid once; each run
# gets a copy with the same modification times.
board=$work/board
mkdir "$work/template"
"$root/packaging/sample-board.sh" "$work/template" "$native/ordeline-forums" > /dev/null
"$arm64/emulated/ordeline-forums" make "$work/template/forums.txt" "$work/FORUMS.DAT" > /dev/null ||
  fail "the ARM64 ordeline-forums make failed"
cmp -s "$work/FORUMS.DAT" "$work/template/c/BBS/FORUMS.DAT" || fail "the ARM64 ordeline-forums makes another FORUMS.DAT"

# What a run leaves: its status, its console and every file of the board.
. "$root/packaging/board-outcome.sh"
native_run() { LC_ALL=C "$native/ordeline" "$@"; }
arm64_run() { LC_ALL=C "$arm64/emulated/ordeline" "$@"; }
outcome() {
  rm -rf "$board"
  cp -a "$work/template" "$board"
  board_outcome "$work" "$1" "$board" "$board" "${@:2}"
}
runs=0
for switches in "" "/A" "/D /A" "/S" "--dry-run /D /A"; do
  read -r -a words <<< "$switches"
  runs=$((runs + 1))
  outcome native_run "${words[@]}" > "$work/native-$runs.txt"
  outcome arm64_run "${words[@]}" > "$work/arm64-$runs.txt"
  grep -q "File was sorted" "$work/native-$runs.txt" || fail "the native run with '$switches' sorted no list"
  cmp -s "$work/native-$runs.txt" "$work/arm64-$runs.txt" ||
    fail "with '$switches' the ARM64 run differs:"$'\n'"$(diff -a "$work/native-$runs.txt" "$work/arm64-$runs.txt" | head -40)"
done

# 2. The packages.
package() {
  (cd "$1" && cpack -G DEB > "$work/cpack.log" 2>&1) || fail "cpack failed in $1:"$'\n'"$(cat "$work/cpack.log")"
  ls "$1"/ordeline_*_"$2".deb
}
native_deb=$(package "$native" "$(dpkg --print-architecture)")
arm64_deb=$(package "$arm64" arm64)
dpkg-deb -I "$arm64_deb" > /dev/null || fail "dpkg-deb cannot read $arm64_deb"
files() { dpkg-deb -c "$1" | awk '{print $1, $6}' | LC_ALL=C sort; }
[ "$(files "$arm64_deb")" = "$(files "$native_deb")" ] ||
  fail "the arm64 package holds other files:"$'\n'"$(diff <(files "$native_deb") <(files "$arm64_deb"))"
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$arm64_deb" Architecture)" = arm64 ] || fail "the package's architecture is $(field "$arm64_deb" Architecture)"
for name in Package Version Section Maintainer; do
  [ "$(field "$arm64_deb" $name)" = "$(field "$native_deb" $name)" ] || fail "the package's $name is not the native one's"
done
libraries() { field "$1" Depends | tr ',' '\n' | sed -E 's/^ *([^ ]+).*/\1/' | LC_ALL=C sort; }
[ "$(libraries "$arm64_deb")" = "$(libraries "$native_deb")" ] ||
  fail "the package depends on: $(field "$arm64_deb" Depends)"
grep -qx libarchive13 <<< "$(libraries "$arm64_deb")" || fail "the package does not depend on libarchive13"
for library in $(libraries "$arm64_deb"); do
  status=$(dpkg-query -W -f='${Status}' "$library:arm64" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || fail "Depends names $library, which is not installed for arm64"
done
dpkg-deb -x "$arm64_deb" "$work/unpacked"
for program in ordeline ordeline-forums; do
  headers=$(readelf -h -S "$work/unpacked/usr/bin/$program")
  grep -q 'Machine: *AArch64' <<< "$headers" || fail "the packaged $program is no ARM64 program"
  ! grep -q '\.debug_info' <<< "$headers" || fail "the packaged $program keeps its debugging symbols"
done
echo "check-arm64: the sample board ends the same under both builds; $(basename "$arm64_deb") holds the native package's files"
