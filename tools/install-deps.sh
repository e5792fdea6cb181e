#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that a group of work needs:
#
#   tools/install-deps.sh build   to build the program and run the sample board
#   tools/install-deps.sh tests   to build and run every test as well
#   tools/install-deps.sh ci      everything that .ci/run uses
#
# Only what is missing is installed; with nothing missing it changes nothing
# and needs no network. apt-get runs directly as root, through sudo
# otherwise; with neither, the line to run is printed and the status is 1.
set -euo pipefail

build=(cmake make g++ gzip libc-bin libarchive-dev)
# p7zip-full: the tests make solid PPMd archives with 7z.
tests=("${build[@]}" libgtest-dev libgmock-dev p7zip-full)
ci=("${tests[@]}" groff man-db dpkg-dev clang libclang-rt-14-dev strace)

case "${1:-}" in
  build) wanted=("${build[@]}") ;;
  tests) wanted=("${tests[@]}") ;;
  ci) wanted=("${ci[@]}") ;;
  *)
    echo "usage: tools/install-deps.sh build|tests|ci" >&2
    exit 2
    ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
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
  echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
