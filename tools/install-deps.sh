#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that a group of work needs:
#
#   tools/install-deps.sh build   to build the program and run the sample board
#   tools/install-deps.sh tests   to build and run every test as well
#   tools/install-deps.sh ci      everything that .ci/run uses
#   tools/install-deps.sh cross   the ARM64 build, its tests under qemu and
#                                 its package (adds the arm64 architecture);
#                                 the Windows build, its libraries
#                                 (tools/build-windows-deps.sh), its tests
#                                 under Wine and its zip
#
# Only what is missing is installed; with nothing missing it changes nothing
# and needs no network. apt-get runs directly as root, through sudo
# otherwise; with neither, the line to run is printed and the status is 1.
set -euo pipefail

build=(cmake make g++ gzip libc-bin libarchive-dev)
# p7zip-full: the tests make solid PPMd archives with 7z.
tests=("${build[@]}" libgtest-dev libgmock-dev p7zip-full)
ci=("${tests[@]}" groff man-db dpkg-dev clang libclang-rt-14-dev strace)
# Windows: build-windows-deps.sh fetches sources with apt-get source
# (dpkg-dev, xz-utils) and builds them with cmake and make; GoogleTest's
# source is the googletest package's; groff makes the HTML manual pages.
cross=(dpkg-dev g++-aarch64-linux-gnu qemu-user libarchive-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
       g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev cmake make xz-utils googletest groff)

case "${1:-}" in
  build) wanted=("${build[@]}") ;;
  tests) wanted=("${tests[@]}") ;;
  ci) wanted=("${ci[@]}") ;;
  cross) wanted=("${cross[@]}") ;;
  *)
    echo "usage: tools/install-deps.sh build|tests|ci|cross" >&2
    exit 2
    ;;
esac

# With a second architecture a package has a line for each; a name
# without ":arch" means this machine's own (or one for all).
native=$(dpkg --print-architecture)
missing=()
for package in "${wanted[@]}"; do
  arch=$native
  [[ $package != *:* ]] || arch=${package##*:}
  status=$(dpkg-query -W -f='${Status} ${Architecture}\n' "$package" 2>/dev/null || true)
  grep -qxE "install ok installed ($arch|all)" <<< "$status" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package of '$1' is installed"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "install-deps: these packages are missing; as root, run:" >&2
  [ "$1" != cross ] || echo "  dpkg --add-architecture arm64" >&2
  echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
# The arm64 libraries come from Debian's own archive, as a second architecture.
if [ "$1" = cross ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${as_root[@]}" dpkg --add-architecture arm64
fi
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
