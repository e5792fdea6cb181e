#!/usr/bin/env bash
# Builds the static Windows libraries of the Windows build into BUILD_DIR's
# windows-deps/ (the prefix that CMakeLists.txt looks in): liblzma and
# libarchive from Debian's own source packages of this machine's release,
# and GoogleTest with GoogleMock from /usr/src/googletest, each with the
# mingw toolchain (cmake/toolchains/mingw-w64-x86_64.cmake). With the prefix
# already made it does nothing.
#
#   tools/build-windows-deps.sh BUILD_DIR
#
# The sources come through apt-get source with an apt configuration of the
# build folder's own (its sources list holds the deb-src lines of the
# machine's Debian suites, its lists and cache stay in the build folder), so
# it needs no root and leaves the machine's apt as it was. Needs what
# `tools/install-deps.sh cross` installs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: tools/build-windows-deps.sh BUILD_DIR" >&2
  exit 2
fi
mkdir -p "$1"
build=$(cd "$1" && pwd)
prefix=$build/windows-deps
if [ -f "$prefix/.made" ]; then
  echo "build-windows-deps: $prefix is there"
  exit 0
fi
work=$build/windows-deps-work
rm -rf "$prefix" "$work"
mkdir -p "$prefix/include" "$prefix/lib" "$work"
toolchain=$root/cmake/toolchains/mingw-w64-x86_64.cmake
jobs=${ORDELINE_JOBS:-5}
log=$work/build.log
fail() {
  echo "build-windows-deps: $*; the last lines of $log:" >&2
  tail -30 "$log" >&2
  exit 1
}

# 1. The source packages. The deb-src lines are the machine's own deb
# lines of its release (and the release's -updates and -security), so the
# sources are those of the libraries that the Linux build links.
apt=$work/apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/parts" "$apt/sources"
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}")
apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
  awk -v release="$release" '$1 == "deb" && ($3 == release || index($3, release "-") == 1) { print "deb-src " $2 " " $3 " " $4 }' |
  LC_ALL=C sort -u > "$apt/sources.list"
[ -s "$apt/sources.list" ] || { echo "build-windows-deps: apt knows no deb line for the release $release" >&2; exit 1; }
apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
             -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=/var/lib/dpkg/status"
             -o "Dir::Cache=$apt" -o "Dir::Cache::Archives=$apt/archives" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
             -o Debug::NoLocking=1 -o "APT::Sandbox::User=$(id -un)")
echo "build-windows-deps: fetching the sources of libarchive and xz-utils ($release)"
apt-get "${apt_options[@]}" update > "$log" 2>&1 || fail "apt-get update failed"
(cd "$work" && apt-get "${apt_options[@]}" source libarchive xz-utils >> "$log" 2>&1) || fail "apt-get source failed"
source_of() {
  local found=("$work"/"$1"-[0-9]*/)
  [ -d "${found[0]}" ] || fail "no unpacked source of $1"
  echo "${found[0]%/}"
}
xz=$(source_of xz-utils)
libarchive=$(source_of libarchive)
for source in "$xz" "$libarchive"; do
  (cd "$source" && dpkg-parsechangelog -S Source && dpkg-parsechangelog -S Version) | paste -sd ' '
done > "$prefix/versions"

# Each library: configured with the toolchain, only its static library
# built, its headers and library copied into the prefix.
configure() {
  local source=$1 binary=$2
  shift 2
  cmake -S "$source" -B "$binary" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF "$@" >> "$log" 2>&1 || fail "cmake failed on $source"
}

# 2. liblzma, for the 7-Zip and xz members of uploads. LZMA_API_STATIC: its
# header declares no DLL imports.
echo "build-windows-deps: liblzma from $(basename "$xz")"
configure "$xz" "$work/xz-build" -DCMAKE_C_FLAGS=-DLZMA_API_STATIC
cmake --build "$work/xz-build" --target liblzma -j "$jobs" >> "$log" 2>&1 || fail "liblzma does not build"
cp "$work/xz-build/liblzma.a" "$prefix/lib/"
cp -R "$xz/src/liblzma/api/lzma.h" "$xz/src/liblzma/api/lzma" "$prefix/include/"

# 3. libarchive, against that liblzma and the mingw zlib, with the Windows
# crypto API for ZIP encryption. Its check looks for <Bcrypt.h>, which the
# mingw headers have in lower case only: without the alias it would build
# silently without encryption. No OpenSSL, XML, bzip2, lz4, zstd, iconv;
# no regular expressions (only its programs use them), no tests, no programs.
echo "build-windows-deps: libarchive from $(basename "$libarchive")"
mkdir -p "$work/alias"
echo '#include <bcrypt.h>' > "$work/alias/Bcrypt.h"
configure "$libarchive" "$work/libarchive-build" \
  -DCMAKE_C_FLAGS="-DLZMA_API_STATIC -I$work/alias" \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include \
  -DENABLE_CNG=ON -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBB2=OFF \
  -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LZMA=ON -DENABLE_ZSTD=OFF -DENABLE_ZLIB=ON -DENABLE_BZip2=OFF \
  -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DPOSIX_REGEX_LIB=NONE -DENABLE_ICONV=OFF \
  -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_XATTR=OFF -DENABLE_ACL=OFF -DENABLE_TEST=OFF \
  -DENABLE_INSTALL=OFF -DENABLE_WERROR=OFF
config=$work/libarchive-build/config.h
for wanted in HAVE_BCRYPT_H HAVE_LZMA_H HAVE_ZLIB_H; do
  grep -q "^#define $wanted 1" "$config" || fail "libarchive is configured without $wanted"
done
cmake --build "$work/libarchive-build" --target archive_static -j "$jobs" >> "$log" 2>&1 || fail "libarchive does not build"
cp "$work/libarchive-build/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
cp "$libarchive/libarchive/archive.h" "$libarchive/libarchive/archive_entry.h" "$prefix/include/"

# 4. GoogleTest and GoogleMock, installed with their CMake package files
# for find_package(GTest).
echo "build-windows-deps: GoogleTest from /usr/src/googletest"
configure /usr/src/googletest "$work/googletest-build" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON
cmake --build "$work/googletest-build" -j "$jobs" >> "$log" 2>&1 || fail "GoogleTest does not build"
cmake --install "$work/googletest-build" >> "$log" 2>&1 || fail "GoogleTest does not install"

# 5. The licences of what the Windows programs link in, for the release zip:
# the run-time of GCC needs none (its run-time library exception).
mkdir -p "$prefix/licenses"
cp "$libarchive/COPYING" "$prefix/licenses/libarchive.txt"
cp "$xz/COPYING" "$prefix/licenses/liblzma.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/licenses/zlib.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$prefix/licenses/mingw-w64.txt"

# The mark goes last: a call cut short is made again from the start.
touch "$prefix/.made"
rm -rf "$work"
echo "build-windows-deps: made $prefix"
