#!/usr/bin/env bash
# Checks what a sysop gets: installs a build into a temporary prefix, runs
# the installed program on the sample board (once with the example settings
# file in place of the board's own), renders the manual pages with every
# warning on, then builds the Debian package and checks its contents. As
# root it also installs the package with apt-get, runs the example crontab's
# line as cron would (its environment, a user other than root) and removes
# the package again. It checks a native build only: packaging/check-arm64.sh
# checks an ARM64 cross build and its package.
#
#   packaging/check-install.sh [BUILD_DIR]      BUILD_DIR defaults to build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if grep -qs 'CMAKE_CROSSCOMPILING "TRUE"' "$build"/CMakeFiles/*/CMakeSystem.cmake; then
  echo "check-install: $build is a cross build, whose programs do not run here; use packaging/check-arm64.sh" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ordeline-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

# 1. Install into a temporary prefix: exactly these files.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null
files='bin/ordeline
bin/ordeline-forums
share/doc/ordeline/ORDELINE.CFG.example
share/doc/ordeline/changelog.gz
share/doc/ordeline/copyright
share/doc/ordeline/crontab
share/man/man1/ordeline-forums.1.gz
share/man/man1/ordeline.1.gz'
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$files" ] || fail "installed files differ:"$'\n'"$installed"
for program in ordeline ordeline-forums; do
  [ -x "$prefix/bin/$program" ] || fail "the installed $program is not executable"
done
doc=$prefix/share/doc/ordeline
cmp -s "$doc/copyright" "$root/packaging/copyright" || fail "the installed copyright is not packaging/copyright"
grep -q '^License: Expat' "$doc/copyright" || fail "the copyright names no licence"
zcat "$doc/changelog.gz" | cmp -s - "$root/packaging/changelog" || fail "changelog.gz is not packaging/changelog"
changelog_version=$(dpkg-parsechangelog -l "$root/packaging/changelog" -S Version) || fail "the changelog does not parse"

# 2. The installed program on a scratch copy of the sample board, its forum
# data file made by the installed tool.
# A ready copy of the sample board in $1: lists in CR LF, some entries new.
sample_board() {
  "$root/packaging/sample-board.sh" "$1" "$prefix/bin/ordeline-forums" || fail "ordeline-forums make failed"
}
board=$work/board
mkdir "$board"
sample_board "$board"
(cd "$board" && "$prefix/bin/ordeline" 'C:\BBS\FORUMS.DAT' /Q) || fail "the installed program failed on the sample board"
grep -q "File was sorted" "$board/c/BBS/REPORTS/ORDELINE.TXT" || fail "the sample run sorted no list"
help=$("$prefix/bin/ordeline" '/?') || fail "the help text ends in failure"
grep -q "ORDELINE" <<< "$help" || fail "no help text"

# The example settings file runs as it stands: with its Drive lines
# commented out, the forum data file's drive is not mapped, and the run says
# so before it touches anything. With a Drive line added, it maintains the board.
sample=$work/sample
mkdir "$sample"
sample_board "$sample"
cp "$doc/ORDELINE.CFG.example" "$sample/ORDELINE.CFG"
snapshot() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | LC_ALL=C sort); }
before=$(snapshot "$sample")
status=0
message=$(cd "$sample" && "$prefix/bin/ordeline" 'C:\BBS\FORUMS.DAT' /Q 2>&1 >/dev/null) || status=$?
[ "$status" -eq 255 ] || fail "the example settings file on an unmapped drive exited $status"
[ "$message" = "ordeline: C:\BBS\FORUMS.DAT: drive C: is not mapped (settings file $sample/ORDELINE.CFG has no Drive C line)" ] ||
  fail "the unmapped drive gave: $message"
[ "$(snapshot "$sample")" = "$before" ] || fail "the unmapped drive touched the board"
echo "Drive C = c" >> "$sample/ORDELINE.CFG"
(cd "$sample" && "$prefix/bin/ordeline" 'C:\BBS\FORUMS.DAT' /Q) || fail "the example settings file does not run"
[ -f "$sample/ORDELINE.TXT" ] || fail "the example settings file put the report elsewhere"

# The tool reads back what it made, byte for byte.
"$prefix/bin/ordeline-forums" dump "$board/c/BBS/FORUMS.DAT" > "$work/forums.txt" || fail "ordeline-forums dump failed"
"$prefix/bin/ordeline-forums" make "$work/forums.txt" "$work/FORUMS.DAT" || fail "the dump is no input of make"
cmp -s "$work/FORUMS.DAT" "$board/c/BBS/FORUMS.DAT" || fail "dump then make changed the forum data file"

# 3. The manual pages render without a single warning.
for name in ordeline ordeline-forums; do
  page=$prefix/share/man/man1/$name.1.gz
  warnings=$(zcat "$page" | groff -man -ww -Tutf8 2>&1 > /dev/null) || fail "groff failed on $name.1"
  [ -z "$warnings" ] || fail "groff warns on $name.1:"$'\n'"$warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null) || fail "man failed on $name.1"
  [ -z "$warnings" ] || fail "man warns on $name.1:"$'\n'"$warnings"
  rendered=$(MANWIDTH=80 man -l "$page" 2> /dev/null)
  grep -q "SYNOPSIS" <<< "$rendered" || fail "$name.1 has no synopsis"
done
grep -q 'ordeline-forums' <<< "$(MANWIDTH=80 man -l "$prefix/share/man/man1/ordeline.1.gz" 2> /dev/null)" ||
  fail "the manual page does not name ordeline-forums"

# 4. The Debian package and what it holds.
(cd "$build" && cpack -G DEB > /dev/null) || fail "cpack failed"
deb=$(ls "$build"/ordeline_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
contents=$(LC_ALL=C sort <<< "$contents")
[ "$contents" = "$(sed 's|^|./usr/|' <<< "$files")" ] || fail "the package holds:"$'\n'"$contents"
[ "$(dpkg-deb -f "$deb" Version)" = "$changelog_version" ] || fail "the package's version is not the changelog's"
[ "$(dpkg-deb -f "$deb" Package)" = ordeline ] || fail "the package is not named ordeline"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libc6 <<< "$depends" || fail "the package names no dependencies"
grep -q libarchive <<< "$depends" || fail "the package does not depend on libarchive: $depends"

# 5. As root: install it the way a sysop would, then remove it.
if [ "$(id -u)" -eq 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" > /dev/null 2>&1 || fail "apt-get install failed"
  help=$(/usr/bin/ordeline '/?') || fail "the packaged program does not run"
  grep -q ORDELINE <<< "$help" || fail "the packaged program shows no help text"
  man -w ordeline > /dev/null || fail "man does not find the packaged page"
  man -w ordeline-forums > /dev/null || fail "man does not find the packaged page of ordeline-forums"

  # The example crontab's line as cron runs it: only the crontab's own
  # variables over cron's PATH, /bin/sh, the board's own user (here nobody).
  crontab=/usr/share/doc/ordeline/crontab
  cronboard=$(mktemp -d /tmp/ordeline-cron-XXXXXX)
  sample_board "$cronboard"
  chown -R nobody:nogroup "$cronboard"
  chmod 755 "$cronboard"
  mapfile -t variables < <(grep -E '^[A-Z_]+=' "$crontab")
  job=$(grep -E '^[0-9*]' "$crontab" | sed -E 's/^([^ ]+ +){5}//')
  job=${job//\\%/%}
  job=${job//\/srv\/bbs/$cronboard}
  status=0
  output=$(runuser -u nobody -- env -i PATH=/usr/bin:/bin "${variables[@]}" /bin/sh -c "$job" 2>&1) || status=$?
  [ "$status" -eq 0 ] || { rm -rf "$cronboard"; fail "the crontab's line exited $status: $output"; }
  [ -z "$output" ] || { rm -rf "$cronboard"; fail "the crontab's line printed (cron would mail it): $output"; }
  copy=$cronboard/log/ORDELINE-$(date +%Y-%m-%d).TXT
  cmp -s "$copy" "$cronboard/c/BBS/REPORTS/ORDELINE.TXT" || { rm -rf "$cronboard"; fail "the night's report was not kept"; }
  owners=$(find "$cronboard" ! -user nobody | head -1)
  rm -rf "$cronboard"
  [ -z "$owners" ] || fail "the cron run left a file not owned by the board's user: $owners"

  DEBIAN_FRONTEND=noninteractive apt-get remove -y ordeline > /dev/null 2>&1 || fail "apt-get remove failed"
  [ ! -e /usr/bin/ordeline ] || fail "the program is still there after removal"
  [ ! -e /usr/share/man/man1/ordeline.1.gz ] || fail "the manual page is still there after removal"
  echo "check-install: installed, packaged, installed with apt-get, run from the crontab and removed again"
else
  echo "check-install: installed and packaged (not root: apt-get install skipped)"
fi
