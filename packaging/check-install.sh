#!/usr/bin/env bash
# Checks what a sysop gets: installs a build into a temporary prefix, runs
# the installed program on the sample board (once with the example settings
# file in place of the board's own), renders the manual page with every
# warning on, then builds the Debian package and checks its contents. As
# root it also installs the package with apt-get and removes it again.
#
#   packaging/check-install.sh [BUILD_DIR]      BUILD_DIR defaults to build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/ordeline-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

# 1. Install into a temporary prefix: exactly these files.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null
expected=$'bin/ordeline\nbin/ordeline-forums\nshare/doc/ordeline/ORDELINE.CFG.example\nshare/man/man1/ordeline-forums.1.gz\nshare/man/man1/ordeline.1.gz'
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files differ:"$'\n'"$installed"
[ -x "$prefix/bin/ordeline" ] || fail "the installed program is not executable"

# 2. The installed program on a scratch copy of the sample board.
board=$work/board
cp -r "$root/examples/board/." "$board/"
"$prefix/bin/ordeline-forums" make "$board/forums.txt" "$board/c/BBS/FORUMS.DAT" || fail "the installed ordeline-forums failed on the sample board"
for list in "$board"/c/BBS/LISTS/*.LST "$board"/c/BBS/AREAS/*.ARE; do
  sed -e "s/@RECENT@/$(date -d '3 days ago' +%m-%d-%y)/" -e 's/$/\r/' "$list" > "$list.new" && mv "$list.new" "$list"
done
(cd "$board" && "$prefix/bin/ordeline" 'C:\BBS\FORUMS.DAT' /Q) || fail "the installed program failed on the sample board"
grep -q "File was sorted" "$board/c/BBS/REPORTS/ORDELINE.TXT" || fail "the sample run sorted no list"
help=$("$prefix/bin/ordeline" '/?') || fail "the help text ends in failure"
grep -q "ORDELINE" <<< "$help" || fail "no help text"

# The example settings file loads as it stands, its drive line aside.
sample=$work/sample
cp -r "$board/." "$sample/"
sed "s|^Drive C = .*|Drive C = $sample/c|" "$prefix/share/doc/ordeline/ORDELINE.CFG.example" > "$sample/ORDELINE.CFG"
(cd "$sample" && "$prefix/bin/ordeline" 'C:\BBS\FORUMS.DAT' /Q) || fail "the example settings file does not load"
[ -f "$sample/ORDELINE.TXT" ] || fail "the example settings file put the report elsewhere"

# 3. The manual pages render without a single warning.
for page in "$prefix"/share/man/man1/ordeline.1.gz "$prefix"/share/man/man1/ordeline-forums.1.gz; do
  warnings=$(zcat "$page" | groff -man -ww -Tutf8 2>&1 > /dev/null) || fail "groff failed on $page"
  [ -z "$warnings" ] || fail "groff warns on $page:"$'\n'"$warnings"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null) || fail "man failed on $page"
  [ -z "$warnings" ] || fail "man warns on $page:"$'\n'"$warnings"
  rendered=$(MANWIDTH=80 man -l "$page" 2> /dev/null)
  grep -q "SYNOPSIS" <<< "$rendered" || fail "$page has no synopsis"
done

# 4. The Debian package and what it holds.
(cd "$build" && cpack -G DEB > /dev/null) || fail "cpack failed"
deb=$(ls "$build"/ordeline_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | LC_ALL=C sort)
want=$'./usr/bin/ordeline\n./usr/bin/ordeline-forums\n./usr/share/doc/ordeline/ORDELINE.CFG.example\n./usr/share/man/man1/ordeline-forums.1.gz\n./usr/share/man/man1/ordeline.1.gz'
[ "$contents" = "$want" ] || fail "the package holds:"$'\n'"$contents"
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
  DEBIAN_FRONTEND=noninteractive apt-get remove -y ordeline > /dev/null 2>&1 || fail "apt-get remove failed"
  [ ! -e /usr/bin/ordeline ] || fail "the program is still there after removal"
  [ ! -e /usr/share/man/man1/ordeline.1.gz ] || fail "the manual page is still there after removal"
  echo "check-install: installed, packaged, installed with apt-get and removed again"
else
  echo "check-install: installed and packaged (not root: apt-get install skipped)"
fi
